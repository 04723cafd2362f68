// Reading a whole job: every image read as a page on a pool of threads,
// the job and the page order taken from the labels, the images left
// unplaced read again as the pages still free, and the job-level passes.
#include "read/job_reader.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "read/image_reader.h"
#include "read/job_passes.h"
#include "read/job_words.h"
#include "read/page_order.h"
#include "read/sheet_model.h"
#include "setup/derive_metrics.h"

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

/// Why the first page that failed did, as the job's one line: "page N:
/// ...", or a lone image that cannot be decoded named by its file alone.
std::string FirstFailure(const std::vector<PageReading>& pages, int imageCount) {
  for (const PageReading& p : pages)
    if (!p.failure.empty())
      return p.undecoded && imageCount == 1 ? p.failure : "page " + std::to_string(p.image) + ": " + p.failure;
  return "no page could be read";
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

/// Fills `*out` for a job that no options and no label named: every
/// image's reading, and why nothing was read. Returns false.
bool NoJobNamed(const JobRequest& q, const std::vector<ImageOutcome>& outcomes, JobReading* out) {
  for (const ImageOutcome& o : outcomes) out->sheet.pages.push_back(o.reading);
  // Only a page that was there to be read, but not its label, makes
  // the missing options the reason; else each page's own stands.
  const bool unlabelled =
      std::any_of(outcomes.begin(), outcomes.end(), [](const ImageOutcome& o) { return o.deferred; });
  if (unlabelled)
    out->jobFailure = "no job options given, and no page's label line could be read; give "
                      "the options the sheets were printed with (-P=n, -C=n)";
  out->failure = unlabelled ? out->jobFailure : FirstFailure(out->sheet.pages, q.imageCount);
  return false;
}

/// Reads each misread image of `order` (see OrderPages) again as page
/// `job` prints (`printed`) that its place leaves free, where that is
/// one: it stands where it reads, with a note, and else keeps its reason,
/// as one of the unplaced.
void RereadMisread(const JobRequest& q, const JobSettings& job, const std::vector<PageRange>& printed,
                   std::vector<ImageOutcome>* outcomes, PageOrder* order, std::vector<std::string>* notes) {
  for (const Misread& r : order->misread) {
    const std::vector<int> free = FreePages(printed, order->holder, r.before, r.after);
    ImageOutcome& o = (*outcomes)[r.index];
    if (free.size() == 1) {
      const PageReading kept = o.reading;
      ReadImageSafely(q, r.index, &job, free[0], &o);
      if (o.reading.usable) {
        order->holder[free[0]] = r.index;
        notes->push_back("image " + std::to_string(r.index + 1) + " read as page " + std::to_string(free[0]) +
                         ", the one its place leaves: its label line names page " + std::to_string(r.page) +
                         ", which another image's names too");
        continue;
      }
      o.reading = kept;
    }
    order->unplaced.push_back(o.reading.image);
  }
}

/// Images whose job was unknown (no label read) take the pages of `job`
/// (`printed`) that no label claimed, in order, read on the pool; those
/// left over are unplaced.
void PlaceDeferred(const JobRequest& q, const JobSettings& job, const std::vector<PageRange>& printed,
                   std::vector<ImageOutcome>* outcomes, PageOrder* order, std::vector<std::string>* notes) {
  std::vector<int> deferred;
  for (int i = 0; i < q.imageCount; ++i)
    if ((*outcomes)[i].deferred) deferred.push_back(i);
  if (deferred.empty()) return;
  const std::vector<int> free = FreePages(printed, order->holder);
  std::vector<std::pair<int, int>> assign;  // image index, page
  for (size_t k = 0; k < deferred.size() && k < free.size(); ++k) assign.push_back({deferred[k], free[k]});
  ForEachIndex(static_cast<int>(assign.size()), q.threads, [&](int k) {
    ImageOutcome& o = (*outcomes)[assign[k].first];
    o.deferred = false;
    ReadImageSafely(q, assign[k].first, &job, assign[k].second, &o);
  });
  for (size_t k = 0; k < assign.size(); ++k) order->holder[assign[k].second] = assign[k].first;
  for (const int i : deferred)
    if (!(*outcomes)[i].reading.pageNumber) order->unplaced.push_back((*outcomes)[i].reading.image);
  if (!assign.empty())
    notes->push_back(PagesText(assign.size()) + " without a readable label line taken, in the order given, as the pages no label named");
}

/// Appends to out->sheet.characters every character of the pages of `job`
/// (metrics `m`), in code order: a held page's own readings, and for a
/// page not given, each of its characters with the reason, which a run
/// of pages not given also gets once, in out->notGiven.
void GatherCharacters(const JobSettings& job, const GridMetrics& m, const std::vector<ImageOutcome>& outcomes,
                      const PageOrder& order, JobReading* out) {
  const std::vector<PageRange> pagesRead = PrintedPages(job, m);
  std::vector<std::pair<int, int>> runs;  // first and last page of each run not given
  for (const PageRange& p : pagesRead) {
    auto it = order.holder.find(p.pageNumber);
    if (it != order.holder.end() && outcomes[it->second].reading.pageNumber == p.pageNumber) {
      for (const CharacterReading& c : outcomes[it->second].reading.characters) out->sheet.characters.push_back(c);
      continue;
    }
    const std::string reason = NotGivenReason(p.pageNumber, p.pageNumber, pagesRead.size(), order.unplaced);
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
    out->notGiven[k].reason = NotGivenReason(runs[k].first, runs[k].second, pagesRead.size(), order.unplaced);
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
    if (!MajorityJob(outcomes, &job)) return NoJobNamed(q, outcomes, out);
    job = WithGivenStyle(job, q.settings);
  }
  const GridMetrics m = DeriveMetrics(job);
  out->settings = job;
  out->metrics = m;
  // Pages of another job than the one most labels name are not this job's.
  if (!jobKnown) DropOtherJobs(job, m, &outcomes);
  PageOrder order = OrderPages(&outcomes);
  const std::vector<PageRange> printed = PrintedPages(job, m);
  RereadMisread(q, job, printed, &outcomes, &order, &out->notes);
  PlaceDeferred(q, job, printed, &outcomes, &order, &out->notes);
  std::sort(order.unplaced.begin(), order.unplaced.end());
  // A lone first page, with nothing to say that more were printed than
  // given, is what -D prints: its other pages were never missing.
  if (!q.jobGiven && q.imageCount == 1 && order.holder.size() == 1 && order.holder.count(1) && printed.size() > 1) {
    job.firstPageOnly = true;
    out->settings = job;
    out->notes.push_back("only page 1 of " + PagesText(printed.size()) + " given; read as " + JobName(job) + " -D");
  }
  if (std::string note = PageOrderNote(outcomes); !note.empty()) out->notes.push_back(note);
  for (const ImageOutcome& o : outcomes) out->sheet.pages.push_back(o.reading);
  GatherCharacters(job, m, outcomes, order, out);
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
