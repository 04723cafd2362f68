#include "read_accuracy/plan.h"

#include <algorithm>
#include <map>

#include "options/parse_command_line.h"
#include "read_accuracy/scan_fault.h"
#include "setup/derive_metrics.h"
#include "setup/grid_layout.h"

namespace glyfrule::bench {

namespace {

// How the faults spread over the sweep. Every fault meets every family,
// dpi and advance over the sizes; reading every page with every fault
// would take hours instead of minutes.
constexpr int kFaultsPerFirstPage = 2;        // besides the clean read
constexpr int kFaultsPerFractionalJob = 1;    // besides clean, shuffle and tiff
constexpr int kNoOptionsEvery = 6;            // first pages read without options: every 6th size
constexpr int kMaxPagesAt1200 = 5;            // a 1200-dpi job holds 135 MB a page in the reader
// Must be one of WholeJobSizes(), or a quick run would hold no rendered whole job.
constexpr int kQuickWholeJobSize = 12;
constexpr int kDpiStep = 300;                 // render resolutions turn faces in these steps

// A family's position in this sorted map (dejavu 0, liberation 1, urw 2) feeds the turn of its
// faults, so a new name shifts the faults of the families that sort after it.
const std::map<std::string, std::vector<std::string>> kFamilies = {
    {"liberation", {"Liberation Serif", "Liberation Sans", "Liberation Mono"}},
    {"dejavu", {"DejaVu Serif", "DejaVu Sans", "DejaVu Sans Mono"}},
    {"urw", {"Nimbus Roman", "Nimbus Sans", "Nimbus Mono PS"}},
};

/// FNV-1a: the same seed for the same case on every machine and run.
uint32_t Hash(const std::string& text, uint32_t seed) {
  // Each step can be undone modulo 2^32, the multiplier being odd, so two different seeds never
  // give the same hash for the same text. The bytes are taken as unsigned because a signed char
  // would change the result above 127.
  uint32_t h = 2166136261u ^ (seed * 16777619u);
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

struct Builder {
  const PlanOptions& options;
  Plan plan;
  std::vector<std::string> pageFaults, jobFaults;  // selected, "clean" apart

  bool Selected(const std::string& fault) const {
    return std::find(options.scans.begin(), options.scans.end(), fault) != options.scans.end();
  }

  void Add(size_t source, const std::string& fault, bool withOptions) {
    // Clean reads pass through here too, so they are dropped like any fault that --scans leaves
    // out.
    if (!Selected(fault)) return;
    const Source& s = plan.sources[source];
    if (fault == "res1200" && s.pageCount > kMaxPagesAt1200) return;
    // The seed comes from this id, so changing any part of a source's name changes how its cases
    // are scanned. The suffix has the read without options hashed apart from the one with them.
    const std::string id = s.Name() + "|" + fault + (withOptions ? "" : "|no-options");
    plan.cases.push_back({source, fault, withOptions, Hash(id, options.seed)});
  }

  /// `count` of the page faults, turning with `turn` so neighbouring
  /// sources get different ones.
  void AddRotating(size_t source, size_t turn, int count) {
    if (pageFaults.empty()) return;
    // The stride spreads the picks: with 10 faults, count 2 and turn 3 it is 10 / 2 + 1 = 6,
    // giving faults 3 and 9. With 2 faults it is 2, so the second pick meets the first again and
    // moves on to its neighbour. No more than n picks are made, so a free one is always left.
    const size_t n = pageFaults.size();
    std::vector<bool> taken(n, false);
    for (int k = 0; k < count && k < static_cast<int>(n); ++k) {
      // A narrowed --scans list can bring the stride back onto a fault
      // already taken; the next free one keeps the source's reads apart.
      size_t at = (turn + k * (n / std::max(count, 1) + 1)) % n;
      while (taken[at]) at = (at + 1) % n;
      taken[at] = true;
      Add(source, pageFaults[at], true);
    }
  }

  /// Its index, or SIZE_MAX when glyfrule would not print it.
  size_t AddSource(Source s) {
    if (!DescribeJob(&s)) return SIZE_MAX;
    plan.sources.push_back(std::move(s));
    return plan.sources.size() - 1;
  }

  /// A rendered job of `family` at `points` and the dpi at index `d`: its
  /// face turns with the size, the dpi and `faceTurn` (which kind of job
  /// it is), so each kind meets every face; the first page alone where
  /// `firstPageOnly`, else every page.
  Source RenderedSource(const std::string& family, const std::vector<std::string>& faces, int points, size_t d,
                        bool fractional, size_t faceTurn, bool firstPageOnly) const {
    Source s;
    s.family = family;
    s.face = faces[(points + options.dpis[d] / kDpiStep + faceTurn) % faces.size()];
    s.points = points;
    s.dpi = options.dpis[d];
    s.fractional = fractional;
    s.args = {s.face, "/P=" + std::to_string(points)};
    if (firstPageOnly) s.args.push_back("/D");
    return s;
  }

  // Faces and faults turn with the size, the dpi and the family, never
  // with an option's position in a list, so a narrowed run (--fonts,
  // --sizes, --dpi) holds the very cases of the whole sweep.
  void Rendered(const std::string& family) {
    const std::vector<std::string> faces = FamilyFaces(family);
    const auto known = kFamilies.find(family);
    const size_t familyTurn = known != kFamilies.end() ? std::distance(kFamilies.begin(), known) : Hash(family, 0);
    for (int points : options.sizes)
      for (size_t d = 0; d < options.dpis.size(); ++d)
        for (int fractional = 0; fractional <= 1; ++fractional) {
          const size_t dpiTurn = options.dpis[d] / kDpiStep;
          const size_t i = AddSource(RenderedSource(family, faces, points, d, fractional, 0, true));
          if (i == SIZE_MAX) continue;
          const size_t turn = points + 7 * familyTurn + 3 * dpiTurn + 5 * fractional;
          Add(i, "clean", true);
          AddRotating(i, turn, options.quick ? 1 : kFaultsPerFirstPage);
          if (points % kNoOptionsEvery == 0) Add(i, "clean", false);
        }
    LaterPages(family, faces, familyTurn);
    for (int points : WholeJobSizes()) {
      if (std::find(options.sizes.begin(), options.sizes.end(), points) == options.sizes.end()) continue;
      if (options.quick && points != kQuickWholeJobSize) continue;
      for (size_t d = 0; d < options.dpis.size(); ++d)
        for (int fractional = 0; fractional <= 1; ++fractional) {
          const size_t dpiTurn = options.dpis[d] / kDpiStep;
          Source s = RenderedSource(family, faces, points, d, fractional, 1, false);
          s.wholeJob = true;
          const size_t i = AddSource(s);
          if (i == SIZE_MAX) continue;
          Add(i, "clean", true);
          Add(i, "clean", false);
          Add(i, "shuffle", false);
          if (options.quick) {
            Add(i, "shuffle", true);
            AddRotating(i, points + 7 * familyTurn + dpiTurn, 1);
          } else if (fractional) {
            for (const std::string& f : jobFaults) Add(i, f, true);
            AddRotating(i, points + 7 * familyTurn + dpiTurn, kFaultsPerFractionalJob);
          } else {
            for (const std::string& f : jobFaults) Add(i, f, true);
            for (const std::string& f : pageFaults) Add(i, f, true);
          }
        }
    }
  }

  /// A later page of each large size's whole job, read alone, clean and
  /// with one page fault.
  void LaterPages(const std::string& family, const std::vector<std::string>& faces, size_t familyTurn) {
    for (int points : options.sizes) {
      if (points < kLaterPageFrom) continue;
      for (size_t d = 0; d < options.dpis.size(); ++d)
        for (int fractional = 0; fractional <= 1; ++fractional) {
          const size_t dpiTurn = options.dpis[d] / kDpiStep;
          Source s = RenderedSource(family, faces, points, d, fractional, 2, false);
          if (!DescribeJob(&s) || s.pageCount < 2) continue;
          s.onePage = LaterPage(points, s.pageCount);
          const size_t i = AddSource(s);
          if (i == SIZE_MAX) continue;
          Add(i, "clean", true);
          AddRotating(i, points + 7 * familyTurn + 3 * dpiTurn + 5 * fractional + 1, 1);
        }
    }
  }

  // The size is not set here: DescribeJob takes it from the job's arguments. Jobs of one page skip
  // the shuffle and the multi-page faults, and in a quick run the fault turns with the hash of the
  // job's name, not with its place in the list.
  void Calibration() {
    for (const CalibrationJob& job : options.calibration) {
      Source s;
      s.family = kCalibrationFamily;
      s.face = job.name;
      s.dpi = job.dpi;
      s.wholeJob = true;
      s.args = job.args;
      s.pages = job.pages;
      s.truth = job.truth;
      const size_t i = AddSource(s);
      if (i == SIZE_MAX) continue;
      Add(i, "clean", true);
      Add(i, "clean", false);
      if (job.pages.size() > 1) Add(i, "shuffle", false);
      for (const std::string& f : jobFaults)
        if (job.pages.size() > 1) Add(i, f, true);
      if (options.quick) AddRotating(i, Hash(job.name, 0), 1);
      else
        for (const std::string& f : pageFaults) Add(i, f, true);
    }
  }
};

}  // namespace

std::string Source::Name() const {
  if (family == kCalibrationFamily) return std::string(kCalibrationFamily) + "/" + face;
  return family + "/" + face + "/" + std::to_string(points) + "pt/" + std::to_string(dpi) + "dpi/" +
         (fractional ? "fractional" : "whole-dot") + "/" +
         (onePage ? "page-" + std::to_string(onePage) : wholeJob ? "all-pages" : "first-page");
}

std::string CaseName(const Source& source, const Case& c) {
  return source.Name() + " · " + c.fault + (c.withOptions ? "" : " · no job options");
}

void KeepCasesNamed(const std::string& text, Plan* plan) {
  Plan kept;
  std::map<size_t, size_t> renumbered;
  // Sources are numbered anew in the order the kept cases first use them: if only cases of sources
  // 2 and 5 remain, these become 0 and 1. Each case's index is rewritten to match, while its seed
  // stays, so it scans as in the full plan.
  for (const Case& c : plan->cases) {
    if (CaseName(plan->sources[c.source], c).find(text) == std::string::npos) continue;
    if (!renumbered.count(c.source)) {
      renumbered[c.source] = kept.sources.size();
      kept.sources.push_back(plan->sources[c.source]);
    }
    kept.cases.push_back(c);
    kept.cases.back().source = renumbered[c.source];
  }
  *plan = std::move(kept);
}

std::vector<std::string> FamilyFaces(const std::string& family) {
  const auto found = kFamilies.find(family);
  return found != kFamilies.end() ? found->second : std::vector<std::string>{family};
}

const std::vector<int>& WholeJobSizes() {
  static const std::vector<int> kSizes = {6, 10, 12, 24, 48, 72};
  return kSizes;
}

std::vector<int> DefaultSizes() {
  std::vector<int> sizes;
  for (int p = 1; p <= 72; ++p) sizes.push_back(p);
  // 4 copies a row from 96 to 115 points, 3 from 116 to 153, 2 from 154.
  for (int p : {84, 96, 115, 116, 130, 153, 154, 180, 218}) sizes.push_back(p);
  return sizes;
}

int LaterPage(int points, int pageCount) { return 2 + (points * 7) % (pageCount - 1); }

std::string WholeJobRule() {
  std::string sizes;
  for (int p : WholeJobSizes()) sizes += (sizes.empty() ? "" : ", ") + std::to_string(p);
  return "whole jobs at " + sizes + " points where the sizes hold them (at " +
         std::to_string(kQuickWholeJobSize) + " alone with --quick)";
}

std::string ReadRule() {
  return "every source clean with its job options. First pages also with " +
         std::to_string(kFaultsPerFirstPage) +
         " of the single-page faults, turning from source to source so that every fault meets every "
         "family, dpi and advance; whole-dot whole jobs and calibration jobs with every fault; fractional "
         "whole jobs with the multi-page faults and " + std::to_string(kFaultsPerFractionalJob) +
         " more. Without any job options: every whole job and calibration job clean and shuffled, the first "
         "page of every " + std::to_string(kNoOptionsEvery) + "th size clean. No 1200-dpi scan of a job of "
         "more than " + std::to_string(kMaxPagesAt1200) + " pages. With --quick, one fault per source";
}

std::string SizeBand(int points) {
  if (points <= 9) return "4–9";
  if (points <= 14) return "10–14";
  if (points <= 24) return "15–24";
  if (points <= 48) return "25–48";
  if (points <= 72) return "49–72";
  return "73–218";
}

bool DescribeJob(Source* source) {
  JobSettings settings;
  const std::vector<std::string_view> args(source->args.begin(), source->args.end());
  if (!ParseCommandLine(args, &settings).ok()) return false;
  const GridMetrics metrics = DeriveMetrics(settings);
  source->points = settings.pointSize;
  source->rowLength = metrics.rowLength;
  source->codes.clear();
  const std::vector<PageRange> pages = PrintedPages(settings, metrics);
  for (const PageRange& p : pages)
    if (source->onePage == 0 || p.pageNumber == source->onePage)
      for (int code = p.firstChar; code <= p.lastChar; ++code) source->codes.push_back(code);
  source->pageCount = static_cast<int>(pages.size());
  return true;
}

Plan BuildPlan(const PlanOptions& options) {
  Builder b{options, {}, {}, {}};
  for (const ScanFault& f : ScanFaults()) {
    // The lists follow the order of ScanFaults(), not of --scans, so reordering that option
    // changes no case; leaving faults out shortens the lists and may turn a source to other
    // faults. Clean stays out because it is added for each source separately.
    if (f.name == "clean" || !b.Selected(f.name)) continue;
    (f.needsPages ? b.jobFaults : b.pageFaults).push_back(f.name);
  }
  for (size_t i = 0; i < options.fonts.size(); ++i) {
    if (options.fonts[i] == kCalibrationFamily) b.Calibration();
    else b.Rendered(options.fonts[i]);
  }
  return b.plan;
}

}  // namespace glyfrule::bench
