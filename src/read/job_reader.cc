#include "read/job_reader.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <map>
#include <thread>

#include "read/flat_page.h"
#include "read/job_passes.h"
#include "read/label_line.h"
#include "read/page_turn.h"
#include "setup/derive_metrics.h"
#include "setup/grid_layout.h"

namespace glyfrule {

namespace {

/// Runs task(0) .. task(n - 1) on `threads` threads, each taking the next
/// index as it comes free. Pages take hundreds of milliseconds each, so a
/// shared counter is all the scheduling they need.
void ForEachIndex(int n, int threads, const std::function<void(int)>& task) {
  std::atomic<int> next{0};
  auto work = [&] {
    for (int i = next++; i < n; i = next++) task(i);
  };
  const int extra = std::clamp(threads, 1, std::max(1, n)) - 1;
  std::vector<std::thread> pool;
  for (int t = 0; t < extra; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
}

/// What became of one image.
struct ImageOutcome {
  PageReading reading;     ///< reading.pageNumber 0 until it is known
  bool labelled = false;   ///< its page number comes from its label line
  bool deferred = false;   ///< its job was unknown when it was first looked at
  bool haveJob = false;    ///< labelJob holds the job its label names
  JobSettings labelJob;
};

std::string PagesText(size_t n) { return std::to_string(n) + (n == 1 ? " page" : " pages"); }

std::string JobWords(const JobSettings& s, const GridMetrics& m) {
  return std::to_string(s.pointSize) + " points, " + std::to_string(m.rowLength) + " chars/line";
}

bool SameGrid(const JobSettings& a, const JobSettings& b) {
  const GridMetrics ma = DeriveMetrics(a), mb = DeriveMetrics(b);
  return a.pointSize == b.pointSize && ma.rowLength == mb.rowLength;
}

/// An image's reading before its page is known, or when it cannot be.
PageReading Unplaced(int image, const std::string& why) {
  PageReading r;
  r.image = image;
  r.failure = why;
  return r;
}

/// The job `grid` names, with what the options given say of the rest
/// (label, typeface, stroke, style), which no grid shows.
JobSettings WithGivenStyle(const JobSettings& grid, const JobSettings& given) {
  JobSettings s = given;
  s.pointSize = grid.pointSize;
  s.rowLength = grid.rowLength;
  s.firstPageOnly = grid.firstPageOnly;
  return s;
}

/// Reads the decoded image `img`, numbered `image`, as page `pageNumber`
/// of `job` (null: the label says which job; page 0: the label or the
/// image's place says which page), filling `*o`; `*settings` becomes the
/// job it was read as, for its overlay.
void ReadDecoded(const JobRequest& q, int image, const InkImage& img, const JobSettings* job, int pageNumber,
                 ImageOutcome* o, JobSettings* settings, RuleSamples* samples = nullptr) {
  *settings = job ? *job : q.settings;
  std::string why;
  GridSighting sighting;
  if (!SightGrid(img, &sighting, &why)) {
    o->reading = Unplaced(image, why);
    return;
  }
  PageLabel label;
  std::string labelWhy;
  const bool labelRead = q.label && pageNumber == 0 && q.label(img, sighting.Rough(), &label, &labelWhy);
  if (labelRead) {
    o->haveJob = true;
    o->labelJob = JobFromLabel(label, q.settings.firstPageOnly);
    if (!job) *settings = WithGivenStyle(o->labelJob, q.settings);
  }
  if (!job && !labelRead) {  // nothing says which job this is yet
    o->deferred = true;
    o->reading = Unplaced(image, "its label line was not read (" + labelWhy + ")");
    return;
  }
  const GridMetrics m = DeriveMetrics(*settings);
  const std::vector<PageRange> printed = PrintedPages(*settings, m);
  if (labelRead && pageNumber == 0) {
    if (!SameGrid(o->labelJob, *settings) || label.pageCount != m.pageCount) {
      o->reading = Unplaced(image, "its label line names another job (" +
                                       JobWords(o->labelJob, DeriveMetrics(o->labelJob)) + ", " +
                                       PagesText(label.pageCount) + "); the options print " +
                                       JobWords(*settings, m));
      return;
    }
    pageNumber = label.page;
    o->labelled = true;
  }
  if (pageNumber == 0) pageNumber = image;  // by its place among the images given
  if (pageNumber < 1 || pageNumber > static_cast<int>(printed.size())) {
    o->reading = Unplaced(image, JobName(*settings) + (settings->firstPageOnly ? " -D" : "") + " prints " +
                                     PagesText(printed.size()) +
                                     (o->labelled ? "; its label line says page " + std::to_string(pageNumber) : ""));
    return;
  }
  const SheetModel model = BuildSheetModel(*settings, m, printed[pageNumber - 1]);
  o->reading = ReadPage(img, image, model, &sighting,
                        o->labelled ? RulerWitness::kLabelLine : RulerWitness::kPageOnly, q.measureBoxes, samples);
}

/// Dots of robust RMS residual that a page's affine fit may leave and be
/// read as it is: a flatbed's leaves a few hundredths, its rules'
/// centres through blur and noise; a page seen at a slant or through a
/// lens leaves many times that, its rules converging and bowing.
constexpr double kAffineResidualDots = 0.2;
/// The most a width of a photographed page may be sure of where the flat
/// page made of it still leaves more than kAffineResidualDots: under the
/// confidence a width is taken on without a look (0.9), as a row whose
/// copies leave their spacing in doubt.
constexpr double kLooseViewConfidence = 0.5;
/// Refits of a photo's view to what its flat page measured, at most: each
/// takes up what the one before could not see (rules hidden under big
/// type), and two or three leave no more to take up.
constexpr int kRefinePasses = 3;
/// Dots of residual at which a flat page needs no refit: a flatbed's fit
/// leaves as much.
constexpr double kSettledResidualDots = 0.1;

/// A flat page of `photo`, read as ReadDecoded reads it.
struct FlatReading {
  ImageOutcome outcome;
  JobSettings settings;
  std::shared_ptr<const InkImage> page;
  LensView view;        ///< the view it was made through
  Flattening info;
  RuleSamples samples;  ///< what its registration measured
  bool registered() const { return outcome.reading.usable && outcome.reading.finding.registered; }
  double residual() const { return outcome.reading.finding.fit.residualDots; }
};

/// `photo` brought flat through `view` and read; false where it cannot be
/// made (out of memory, no contrast).
bool ReadThroughView(const JobRequest& q, int image, const InkImage& photo, const LensView& view,
                     const Flattening& info, const JobSettings* job, int pageNumber, FlatReading* out) {
  auto flat = std::make_shared<InkImage>();
  std::string why;
  out->info = info;
  out->view = view;
  if (!FlattenPage(photo, view, &out->info, flat.get(), &why)) return false;
  ReadDecoded(q, image, *flat, job, pageNumber, &out->outcome, &out->settings, &out->samples);
  out->page = std::move(flat);
  return true;
}

/// ReadDecoded, and where the image as given is not read, or read through
/// an affine fit that leaves more than kAffineResidualDots, the image
/// brought back flat and read again where its rules show that no affine
/// map fits it (FitPageView, FlatEnough). A flat page that reads names
/// every rule the photo shows: the view fitted again to them
/// (RefinePageView) leaves no scale, slant or lens term to the job-free
/// guess, and its page stands where it fits more closely. The
/// flat page's reading stands where it reads and the given one does not,
/// or fits more closely. `*read` becomes the image the reading stands on.
void ReadFlatOrAsGiven(const JobRequest& q, int image, const std::shared_ptr<const InkImage>& img,
                       const JobSettings* job, int pageNumber, ImageOutcome* o, JobSettings* settings,
                       std::shared_ptr<const InkImage>* read) {
  ReadDecoded(q, image, *img, job, pageNumber, o, settings);
  *read = img;
  const PageFinding& given = o->reading.finding;
  if (o->reading.usable && given.registered && given.fit.residualDots <= kAffineResidualDots) return;
  LensView view;
  Flattening info;
  std::string why;
  if (!FitPageView(*img, &view, &info, &why) || FlatEnough(info)) return;
  FlatReading flat;
  if (!ReadThroughView(q, image, *img, view, info, job, pageNumber, &flat)) return;
  // Each flat page that reads measures every rule it shows: the view
  // fitted again to those stands where its page fits more closely.
  for (int pass = 0; pass < kRefinePasses && flat.registered() && flat.residual() > kSettledResidualDots; ++pass) {
    LensView refinedView = flat.view;
    Flattening refinedInfo = flat.info;
    FlatReading refined;
    if (!RefinePageView(flat.outcome.reading.finding.frame, flat.samples, &refinedView, &refinedInfo) ||
        !ReadThroughView(q, image, *img, refinedView, refinedInfo, job, pageNumber, &refined) ||
        !refined.registered() || !(refined.residual() < flat.residual()))
      break;
    flat = std::move(refined);
  }
  const PageReading& again = flat.outcome.reading;
  const bool closer = again.finding.registered && (!given.registered || again.finding.fit.residualDots < given.fit.residualDots);
  const bool better = again.usable ? !o->reading.usable || closer : !o->reading.usable && flat.outcome.haveJob && !o->haveJob;
  if (!better) return;
  flat.outcome.reading.finding.flattening = flat.info;
  // A flat page whose rules still lie off its affine fit by more than a
  // scan's do was brought flat by a view the rules did not fix (most of
  // them hidden under big type, say): what is left of the warp can move
  // a row's end by a dot, so no width of it is given as sure.
  if (flat.outcome.reading.usable && flat.residual() > kAffineResidualDots)
    for (CharacterReading& c : flat.outcome.reading.characters)
      c.confidence = std::min(c.confidence, kLooseViewConfidence);
  *o = std::move(flat.outcome);
  *settings = flat.settings;
  *read = std::move(flat.page);
}

/// Reads image `index` as ReadDecoded does, holding the image only while
/// it reads it. A page fed into the scanner upside down or sideways reads
/// as no sheet at all: where the image as it came cannot be read, it is
/// read turned by a half and by a quarter either way, and the first turn
/// that reads with its label line stands, else the first that reads at
/// all; where none does, the image's own reason does. An image whose
/// label line was read as it came lies the right way up; one that reads
/// as it came without its label line is read turned too, and a turn
/// stands over it only where its label line reads.
void ReadImage(const JobRequest& q, int index, const JobSettings* job, int pageNumber, ImageOutcome* o) {
  const int image = index + 1;
  std::shared_ptr<const InkImage> img;
  std::string why;
  if (!q.decode(index, &img, &why)) {
    o->reading = Unplaced(image, why);
    o->reading.undecoded = true;
    if (q.pageDone) q.pageDone(o->reading, nullptr, DeriveMetrics(job ? *job : q.settings));
    return;
  }
  JobSettings settings;
  std::shared_ptr<const InkImage> read;
  ReadFlatOrAsGiven(q, image, img, job, pageNumber, o, &settings, &read);
  // A page upside down can still fit a ruler that is much the same either
  // way up (a large size, a few rows): a turn that reads without its label
  // line stands only where no other turn reads with it, and a page that
  // reads as it came but whose label line does not is tried turned too
  // (where labels are read at all), a turn standing only where its label
  // line reads.
  const bool asItCame = o->haveJob || (o->reading.usable && (!q.label || pageNumber != 0));
  for (const int quarters : kPageTurnsTried) {
    if (asItCame || o->haveJob) break;
    auto turned = std::make_shared<InkImage>();
    ImageOutcome again;
    JobSettings againSettings;
    std::shared_ptr<const InkImage> againRead;
    try {
      if (!TurnInkImage(*img, quarters, turned.get())) break;
      ReadFlatOrAsGiven(q, image, turned, job, pageNumber, &again, &againSettings, &againRead);
    } catch (const std::exception&) {
      break;  // out of memory for a turn: the page as it came keeps its reading
    }
    if (!again.reading.usable || (o->reading.usable && !again.haveJob)) continue;
    again.reading.quarterTurns = quarters;
    *o = std::move(again);
    settings = againSettings;
    read = std::move(againRead);
  }
  img.reset();
  // Every image that was decoded gets its overlay, the pages that failed too.
  if (q.pageDone && !o->deferred) q.pageDone(o->reading, read.get(), DeriveMetrics(settings));
}

/// ReadImage, with any exception (out of memory, above all) turned into
/// the image's own failure: one page must not end the job.
void ReadImageSafely(const JobRequest& q, int index, const JobSettings* job, int pageNumber,
                     ImageOutcome* o) {
  try {
    ReadImage(q, index, job, pageNumber, o);
  } catch (const std::bad_alloc&) {
    o->reading = Unplaced(index + 1, "out of memory");
  } catch (const std::exception& e) {
    o->reading = Unplaced(index + 1, e.what());
  }
}

/// The job most labels name; false when no label was read.
bool MajorityJob(const std::vector<ImageOutcome>& outcomes, JobSettings* job) {
  std::vector<std::pair<JobSettings, int>> votes;
  for (const ImageOutcome& o : outcomes) {
    if (!o.haveJob) continue;
    auto it = std::find_if(votes.begin(), votes.end(),
                           [&](const auto& v) { return SameGrid(v.first, o.labelJob); });
    if (it == votes.end()) votes.push_back({o.labelJob, 1});
    else ++it->second;
  }
  if (votes.empty()) return false;
  *job = std::max_element(votes.begin(), votes.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
             ->first;
  return true;
}

/// Why the first page that failed did, as the job's one line: "page N:
/// ...", or a lone image that cannot be decoded named by its file alone.
std::string FirstFailure(const std::vector<PageReading>& pages, int imageCount) {
  for (const PageReading& p : pages)
    if (!p.failure.empty())
      return p.undecoded && imageCount == 1 ? p.failure : "page " + std::to_string(p.image) + ": " + p.failure;
  return "no page could be read";
}

/// `numbers` as a person lists them: "3", "3 and 8", "2, 3 and 8".
std::string NumberList(const std::vector<int>& numbers) {
  std::string text;
  for (size_t k = 0; k < numbers.size(); ++k)
    text += (k == 0 ? "" : k + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[k]);
  return text;
}

/// Why pages `first` to `last` of the `count` printed were not read: not
/// given, unless among the images given as `unplaced` (sorted), which
/// could not be read and so may be them.
std::string NotGivenReason(int first, int last, size_t count, const std::vector<int>& unplaced) {
  const std::string of = std::to_string(count);
  std::string text;
  if (first == last)
    text = "its page (" + std::to_string(first) + " of " + of + ") was not given";
  else
    text = "pages " + std::to_string(first) + (last == first + 1 ? " and " : " to ") + std::to_string(last) +
           " (of " + of + ") were not given";
  if (unplaced.empty()) return text;
  const bool one = unplaced.size() == 1;
  if (first == last)
    text += one ? ", unless it is the page given as " : ", unless it is one of the pages given as ";
  else
    text += one ? ", unless one of them is the page given as " : ", unless some of them are the pages given as ";
  return text + NumberList(unplaced) + ", which could not be read";
}

/// Whether two readings may be of one page: every width both give is the
/// same. Two readings that share no width say nothing, and may be.
bool SameWidths(const PageReading& a, const PageReading& b) {
  for (const CharacterReading& x : a.characters)
    for (const CharacterReading& y : b.characters)
      if (x.code == y.code && x.widthGiven() && y.widthGiven() && x.widthDots != y.widthDots) return false;
  return true;
}

/// The page numbers the nearest images before and after image `i` have
/// from labels that no other image shares (0 and INT_MAX where there are
/// none), in `*before` and `*after`.
void PlaceAmongLabels(const std::vector<ImageOutcome>& outcomes, const std::map<int, int>& claims, int i,
                      int* before, int* after) {
  auto named = [&](int j) {
    const ImageOutcome& o = outcomes[j];
    return o.labelled && claims.at(o.reading.pageNumber) == 1 ? o.reading.pageNumber : 0;
  };
  *before = 0, *after = std::numeric_limits<int>::max();
  for (int j = i - 1; j >= 0; --j)
    if (const int page = named(j)) {
      *before = page;
      break;
    }
  for (int j = i + 1; j < static_cast<int>(outcomes.size()); ++j)
    if (const int page = named(j)) {
      *after = page;
      break;
    }
}

}  // namespace

JobSettings JobFromLabel(const PageLabel& label, bool firstPageOnly) {
  JobSettings s;
  s.pointSize = static_cast<uint16_t>(label.pointSize);
  s.firstPageOnly = firstPageOnly;
  // A row length the point size gives by itself is left to it, so the job
  // is named as it was most likely printed ("-P=12", not "-P=12 -C=30").
  if (DeriveMetrics(s).rowLength != label.rowLength) s.rowLength = static_cast<uint16_t>(label.rowLength);
  return s;
}

bool ReadJob(const JobRequest& q, JobReading* out) {
  const bool jobKnown = q.jobGiven || !q.label;
  std::vector<ImageOutcome> outcomes(q.imageCount);
  ForEachIndex(q.imageCount, q.threads, [&](int i) {
    ReadImageSafely(q, i, jobKnown ? &q.settings : nullptr, 0, &outcomes[i]);
  });
  JobSettings job = q.settings;
  if (!jobKnown) {
    if (!MajorityJob(outcomes, &job)) {
      for (ImageOutcome& o : outcomes) out->sheet.pages.push_back(o.reading);
      // Only a page that was there to be read, but not its label, makes
      // the missing options the reason; else each page's own stands.
      const bool unlabelled = std::any_of(outcomes.begin(), outcomes.end(),
                                          [](const ImageOutcome& o) { return o.deferred; });
      if (unlabelled)
        out->jobFailure = "no job options given, and no page's label line could be read; give "
                          "the options the sheets were printed with (-P=n, -C=n)";
      out->failure = unlabelled ? out->jobFailure : FirstFailure(out->sheet.pages, q.imageCount);
      return false;
    }
    job = WithGivenStyle(job, q.settings);
  }
  const GridMetrics m = DeriveMetrics(job);
  out->settings = job;
  out->metrics = m;
  // Pages of another job than the one most labels name are not this job's.
  if (!jobKnown)
    for (ImageOutcome& o : outcomes)
      if (o.haveJob && !SameGrid(o.labelJob, job)) {
        o.reading = Unplaced(o.reading.image, "its label line names another job (" +
                                                  JobWords(o.labelJob, DeriveMetrics(o.labelJob)) +
                                                  "); the other pages are " + JobWords(job, m));
        o.labelled = false;
      }
  // A page that is missing may be one of the images that were never
  // placed, neither by a label nor by their place (the grid or the image
  // itself unreadable): their reason is their own, but the user should
  // not be told the page was not given when it may have been.
  std::vector<int> unplaced;
  for (const ImageOutcome& o : outcomes)
    if (!o.reading.pageNumber && !o.haveJob && !o.deferred) unplaced.push_back(o.reading.image);
  // Two labels that name one page are one page given twice, or a label
  // misread (a speck can make a 3 an 8 in both of its reads alike). The
  // page's image is the one that reads as it, or the first of readings
  // that agree; of readings that differ, the one whose place among the
  // other labels fits the page, and none where place cannot tell them
  // apart. An image whose place does not fit the page its label names
  // is read as the one page its place leaves free, if there is one.
  std::map<int, int> claims;  // page number -> labels that name it
  for (const ImageOutcome& o : outcomes)
    if (o.labelled) ++claims[o.reading.pageNumber];
  struct Misread {
    int index;          ///< of the image
    int page;           ///< its label names
    int before, after;  ///< the pages its place lies between
  };
  std::vector<Misread> misread;
  for (const auto& claim : claims) {
    const int page = claim.first;  // a plain name: lambdas capture it
    if (claim.second < 2) continue;
    std::vector<int> named, usable, imageNumbers;
    for (int i = 0; i < q.imageCount; ++i)
      if (outcomes[i].labelled && outcomes[i].reading.pageNumber == page) {
        named.push_back(i);
        imageNumbers.push_back(outcomes[i].reading.image);
        if (outcomes[i].reading.usable) usable.push_back(i);
      }
    bool differ = false;
    for (size_t a = 1; a < usable.size(); ++a)
      differ = differ || !SameWidths(outcomes[usable[0]].reading, outcomes[usable[a]].reading);
    std::map<int, std::pair<int, int>> place;  // image index -> the pages its place lies between
    auto fits = [&](int i) { return place[i].first < page && page < place[i].second; };
    for (const int i : named) PlaceAmongLabels(outcomes, claims, i, &place[i].first, &place[i].second);
    int keeper = -1;
    if (!differ) {
      keeper = usable.empty() ? named[0] : usable[0];
    } else {
      std::vector<int> fitting;
      for (const int i : usable)
        if (fits(i)) fitting.push_back(i);
      if (fitting.size() == 1) keeper = fitting[0];
    }
    for (const int i : named) {
      if (i == keeper) continue;
      ImageOutcome& o = outcomes[i];
      const bool copy = !differ && o.reading.usable;  // reads as the keeper does
      o.labelled = false;
      if (keeper >= 0 && !copy && !fits(i)) {
        o.reading = Unplaced(o.reading.image, "its label line names page " + std::to_string(page) + ", as image " +
                                                  std::to_string(keeper + 1) + "'s does, where its place does not fit");
        misread.push_back({i, page, place[i].first, place[i].second});
      } else if (keeper >= 0) {
        o.reading = Unplaced(o.reading.image, "page " + std::to_string(page) + " of the job is given twice (image " +
                                                  std::to_string(keeper + 1) + " is read as it)");
      } else {
        o.reading = Unplaced(o.reading.image, "its label line names page " + std::to_string(page) +
                                                  ", as the label lines of images " + NumberList(imageNumbers) +
                                                  " do, over rows that differ: a label is misread");
        unplaced.push_back(o.reading.image);
      }
    }
  }
  // Two images of one page: the one its label names stands, else the first.
  std::map<int, int> holder;  // page number -> index of its image
  for (int i = 0; i < q.imageCount; ++i) {
    ImageOutcome& o = outcomes[i];
    const int page = o.reading.pageNumber;
    if (page == 0) continue;
    auto [it, fresh] = holder.try_emplace(page, i);
    if (fresh) continue;
    ImageOutcome& other = outcomes[it->second];
    const bool replace = o.labelled && !other.labelled;
    ImageOutcome& loser = replace ? other : o;
    loser.labelled = false;
    loser.reading = Unplaced(loser.reading.image, "page " + std::to_string(page) + " of the job is given twice (image " +
                                                      std::to_string((replace ? o : other).reading.image) + " is read as it)");
    if (replace) it->second = i;
  }
  const std::vector<PageRange> printed = PrintedPages(job, m);
  for (const Misread& r : misread) {
    std::vector<int> free;
    for (const PageRange& p : printed)
      if (!holder.count(p.pageNumber) && r.before < p.pageNumber && p.pageNumber < r.after)
        free.push_back(p.pageNumber);
    ImageOutcome& o = outcomes[r.index];
    if (free.size() == 1) {
      const PageReading kept = o.reading;
      ReadImageSafely(q, r.index, &job, free[0], &o);
      if (o.reading.usable) {
        holder[free[0]] = r.index;
        out->notes.push_back("image " + std::to_string(r.index + 1) + " read as page " + std::to_string(free[0]) +
                             ", the one its place leaves: its label line names page " + std::to_string(r.page) +
                             ", which another image's names too");
        continue;
      }
      o.reading = kept;
    }
    unplaced.push_back(o.reading.image);
  }
  std::sort(unplaced.begin(), unplaced.end());
  // Images whose job was unknown take the pages no label claimed, in order.
  std::vector<int> deferred;
  for (int i = 0; i < q.imageCount; ++i)
    if (outcomes[i].deferred) deferred.push_back(i);
  if (!deferred.empty()) {
    std::vector<int> free;
    for (const PageRange& p : printed)
      if (!holder.count(p.pageNumber)) free.push_back(p.pageNumber);
    std::vector<std::pair<int, int>> assign;  // image index, page
    for (size_t k = 0; k < deferred.size() && k < free.size(); ++k) assign.push_back({deferred[k], free[k]});
    ForEachIndex(static_cast<int>(assign.size()), q.threads, [&](int k) {
      ImageOutcome& o = outcomes[assign[k].first];
      o.deferred = false;
      ReadImageSafely(q, assign[k].first, &job, assign[k].second, &o);
    });
    for (size_t k = 0; k < assign.size(); ++k) holder[assign[k].second] = assign[k].first;
    for (const int i : deferred)
      if (!outcomes[i].reading.pageNumber) unplaced.push_back(outcomes[i].reading.image);
    std::sort(unplaced.begin(), unplaced.end());
    if (!assign.empty())
      out->notes.push_back(PagesText(assign.size()) + " without a readable label line taken, in the order given, as the pages no label named");
  }
  // A lone first page, with nothing to say that more were printed than
  // given, is what -D prints: its other pages were never missing.
  if (!q.jobGiven && q.imageCount == 1 && holder.size() == 1 && holder.count(1) && printed.size() > 1) {
    job.firstPageOnly = true;
    out->settings = job;
    out->notes.push_back("only page 1 of " + PagesText(printed.size()) + " given; read as " + JobName(job) + " -D");
  }
  const std::vector<PageRange> pagesRead = PrintedPages(job, m);
  // Out of order is fine, but worth a word: the widths follow the labels.
  std::vector<int> order;
  for (const ImageOutcome& o : outcomes)
    if (o.reading.pageNumber) order.push_back(o.reading.pageNumber);
  if (!std::is_sorted(order.begin(), order.end())) {
    std::string list;
    for (const ImageOutcome& o : outcomes)
      list += (list.empty() ? "" : " ") + (o.reading.pageNumber ? std::to_string(o.reading.pageNumber) : std::string("-"));
    out->notes.push_back("the images are not in page order; their label lines make them pages " + list);
  }
  for (ImageOutcome& o : outcomes) out->sheet.pages.push_back(o.reading);
  // Each character says which page it is missing with; a run of pages
  // not given is told once, for all of them.
  std::vector<std::pair<int, int>> runs;  // first and last page of each run not given
  for (const PageRange& p : pagesRead) {
    auto it = holder.find(p.pageNumber);
    if (it != holder.end() && outcomes[it->second].reading.pageNumber == p.pageNumber) {
      for (const CharacterReading& c : outcomes[it->second].reading.characters) out->sheet.characters.push_back(c);
      continue;
    }
    const std::string reason = NotGivenReason(p.pageNumber, p.pageNumber, pagesRead.size(), unplaced);
    int first = 0, last = 0;
    for (const ModelRow& row : BuildSheetModel(job, m, p).rows) {
      CharacterReading c;
      c.code = row.code;
      c.rowY = row.y;
      c.reason = reason;
      out->sheet.characters.push_back(c);
      if (!first) first = row.code;
      last = row.code;
    }
    if (!runs.empty() && runs.back().second == p.pageNumber - 1) {
      runs.back().second = p.pageNumber;
      out->notGiven.back().lastCode = last;
    } else {
      runs.push_back({p.pageNumber, p.pageNumber});
      out->notGiven.push_back({first, last, ""});
    }
  }
  for (size_t k = 0; k < runs.size(); ++k)
    out->notGiven[k].reason = NotGivenReason(runs[k].first, runs[k].second, pagesRead.size(), unplaced);
  RunJobPasses(out->sheet.pages, &out->sheet.characters);
  if (out->sheet.usablePages() == 0) {
    out->failure = FirstFailure(out->sheet.pages, q.imageCount);
    return false;
  }
  return true;
}

bool ReadSheet(const std::vector<const InkImage*>& images, const JobSettings& settings,
               SheetReading* out, std::string* error) {
  JobRequest q;
  q.settings = settings;
  q.jobGiven = true;
  q.imageCount = static_cast<int>(images.size());
  q.decode = [&images](int i, std::shared_ptr<const InkImage>* image, std::string*) {
    *image = std::shared_ptr<const InkImage>(images[i], [](const InkImage*) {});  // the caller's
    return true;
  };
  JobReading job;
  const bool any = ReadJob(q, &job);
  *out = std::move(job.sheet);
  if (!any) *error = job.failure;
  return any;
}

}  // namespace glyfrule
