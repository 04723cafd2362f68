// One image read as a page of the job: as it came, then, where it is a
// photo whose rules no affine map fits, brought flat through the view its
// rules give, and where it reads as no sheet at all, turned.
#include "read/image_reader.h"

#include <exception>
#include <memory>

#include "read/flat_page.h"
#include "read/job_words.h"
#include "read/label_line.h"
#include "read/page_turn.h"
#include "read/row_sampler.h"
#include "read/sheet_model.h"
#include "setup/derive_metrics.h"

namespace glyfrule {

namespace {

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
    // A job whose page prints no rule shows none to find, however scanned.
    if (std::string none = NoRulerPrinted(*settings, DeriveMetrics(*settings)); !none.empty()) why += ": " + none;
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

/// Each flat page that reads measures every rule it shows: the view
/// fitted again to those (RefinePageView) stands where its page fits more
/// closely, up to kRefinePasses times, until `settledDots` of residual.
void RefineFlat(const JobRequest& q, int image, const InkImage& photo, const JobSettings* job, int pageNumber,
                double settledDots, FlatReading* flat) {
  for (int pass = 0; pass < kRefinePasses && flat->registered() && flat->residual() > settledDots; ++pass) {
    LensView refinedView = flat->view;
    Flattening refinedInfo = flat->info;
    FlatReading refined;
    if (!RefinePageView(flat->outcome.reading.finding.frame, flat->samples, &refinedView, &refinedInfo) ||
        !ReadThroughView(q, image, photo, refinedView, refinedInfo, job, pageNumber, &refined) ||
        !refined.registered() || !(refined.residual() < flat->residual()))
      break;
    *flat = std::move(refined);
  }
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
  RefineFlat(q, image, *img, job, pageNumber, kSettledResidualDots, &flat);
  // The job-free fit may leave part of a strong barrel or keystone, and
  // then the flat page does not register: the view taken on from what
  // that flat page shows stands where its page, refined, registers. Its
  // rules' sheet x are taken as seen first; where that page does not
  // register either, the fit may have let the perspective along x drift
  // (the rules' ends alone hold it), and their even spacing on the sheet
  // holds it. Only for an image that reads neither as given nor flat: one
  // that registers, however loosely, keeps its reading, since a closer
  // fit of a coarse scan's rules need not read better.
  for (const bool evenRules : {false, true}) {
    if (flat.registered() || o->reading.usable) break;
    LensView further = view;
    Flattening furtherInfo = info;
    FlatReading again;
    if (FlattenFurther(*img, evenRules, &further, &furtherInfo) &&
        ReadThroughView(q, image, *img, further, furtherInfo, job, pageNumber, &again) && again.registered()) {
      // Taken on without the job, the view is refitted at least once to
      // the rules' places on the sheet its registration found.
      RefineFlat(q, image, *img, job, pageNumber, 0, &again);
      flat = std::move(again);
    }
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

}  // namespace

PageReading Unplaced(int image, const std::string& why) {
  PageReading r;
  r.image = image;
  r.failure = why;
  return r;
}

JobSettings WithGivenStyle(const JobSettings& grid, const JobSettings& given) {
  JobSettings s = given;
  s.pointSize = grid.pointSize;
  s.rowLength = grid.rowLength;
  s.firstPageOnly = grid.firstPageOnly;
  return s;
}

void ReadImageSafely(const JobRequest& q, int index, const JobSettings* job, int pageNumber,
                     ImageOutcome* o) {
  // The page's bands share one store on this thread; it goes with the
  // page, whichever way the reading ends.
  struct StoreRelease {
    ~StoreRelease() { ReleaseSampleStore(); }
  } release;
  try {
    ReadImage(q, index, job, pageNumber, o);
  } catch (const std::bad_alloc&) {
    o->reading = Unplaced(index + 1, "out of memory");
  } catch (const std::exception& e) {
    o->reading = Unplaced(index + 1, e.what());
  }
}

}  // namespace glyfrule
