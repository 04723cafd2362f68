// The reader's accuracy sweep: glyfrule prints, glyfrule-render plays
// the printer, the pages are scanned with the faults real scans have,
// and the real glyfrule-read reads them, every case in its own process.
//
//   read_accuracy [--fonts=liberation,dejavu,urw,calibration] [--sizes=1-72,84,...]
//                 [--dpi=300,600] [--scans=clean,turn,...] [--quick] [-j N]
//                 [--seed=N] [--only=TEXT] [--keep] [--report=docs/accuracy.md]
//
// Exit status: 0 when no character was read wrong and every case was
// measured; 1 otherwise; 2 for bad usage or when the programs or the
// calibration pages cannot be found.
#include <leptonica/allheaders.h>
#include <stdlib.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include "read_accuracy/plan.h"
#include "read_accuracy/report.h"
#include "read_accuracy/case_runner.h"
#include "read_accuracy/child_pool.h"
#include "files/atomic_file.h"
#include "read_accuracy/scan_fault.h"

namespace glyfrule::bench {
namespace {

// These are the statuses the header comment promises. Main returns 2 only before any case has run
// and 1 once the sweep is under way, so a caller can tell a bad setup from a bad reading.
constexpr int kExitNothingWrong = 0;
constexpr int kExitSomethingWrong = 1;
constexpr int kExitUsage = 2;
// A case's child is killed after this long: a 1200-dpi scan of five
// pages takes well under a minute, so this is a hang.
constexpr double kCaseTimeoutSeconds = 600;

/// "4-72,96" → 4, 5, ... 72, 96. Throws CLI::ValidationError.
std::vector<int> Sizes(const std::vector<std::string>& items) {
  // The items arrive already split at commas, so each one is a single size or a lo-hi range. "4-6"
  // gives 4, 5, 6 and "96" gives 96 alone, while a range whose end is below its start adds
  // nothing. Order and repeats stay as given.
  std::vector<int> sizes;
  for (const std::string& item : items) {
    const size_t dash = item.find('-');
    try {
      // std::stoi throws when it finds no number or one too large for an int. The catch below
      // turns both into a usage error that names the item.
      const int lo = std::stoi(item.substr(0, dash));
      const int hi = dash == std::string::npos ? lo : std::stoi(item.substr(dash + 1));
      for (int p = lo; p <= hi; ++p) sizes.push_back(p);
    } catch (const std::exception&) {
      throw CLI::ValidationError("--sizes", "\"" + item + "\" is not a size or a range like 4-72");
    }
  }
  return sizes;
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  return text;
}

// Progress lines per phase, at most.
constexpr size_t kProgressSteps = 20;

// Prints only when `done` crosses into a new twentieth of `total`. With 200 cases, 9 * 20 / 200 is
// 0 and 10 * 20 / 200 is 1, so every tenth case prints. `done` must start at 1: at 0 the unsigned
// `done - 1` would wrap round.
void Progress(const char* phase, size_t done, size_t total) {
  if (done * kProgressSteps / total != (done - 1) * kProgressSteps / total)
    std::fprintf(stderr, "read_accuracy: %s %zu of %zu\n", phase, done, total);
}

int Main(int argc, char** argv) {
  // Silences leptonica's own messages on standard error. It is set before any fork, so every child
  // inherits it.
  setMsgSeverity(L_SEVERITY_NONE);
  CLI::App app{"glyfrule-read's accuracy sweep: print, render, scan, read, score."};
  std::vector<std::string> fonts = {"liberation", "dejavu", "urw", kCalibrationFamily};
  std::vector<std::string> sizeItems;
  std::vector<int> dpis = {300, 600};
  std::vector<std::string> scans;
  for (const ScanFault& f : ScanFaults()) scans.push_back(f.name);
  bool quick = false, keep = false;
  // hardware_concurrency may return 0 when the count is unknown, and the max then leaves one
  // process.
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  uint32_t seed = 1;
  std::string report, bin = BIN_DIR;
  // The calibration printer's pages of the usual sizes, and those at the
  // ends of the size range, each with its own cases.json.
  std::vector<std::string> calibrationDirs = {CALIBRATION_DIR, CALIBRATION_SIZES_DIR};
  app.add_option("--fonts", fonts, "families (liberation, dejavu, urw), fontconfig names, or calibration")->delimiter(',');
  app.add_option("--sizes", sizeItems, "point sizes of first pages, e.g. 4-72 or 6,12,24 (default: 1-72 and a spread over 73-218)")->delimiter(',');
  app.add_option("--dpi", dpis, "render resolutions")->delimiter(',');
  app.add_option("--scans", scans, "scan faults to apply")->delimiter(',');
  app.add_flag("--quick", quick, "one fault per source, whole jobs at 12 points only");
  app.add_option("-j,--jobs", jobs, "parallel processes")->check(CLI::PositiveNumber);
  app.add_option("--seed", seed, "the run's seed");
  app.add_option("--report", report, "write the Markdown report here (else to standard output)");
  app.add_option("--bin", bin, "the folder of glyfrule, glyfrule-render and glyfrule-read");
  app.add_option("--calibration", calibrationDirs, "folders of the calibration printer's pages and cases.json")
      ->delimiter(',');
  app.add_flag("--keep", keep, "keep the temporary folder, the scans and the reader's input in it");
  std::string only;
  app.add_option("--only", only, "only the cases whose name holds this text, as the report names them");
  std::vector<int> sizes;
  try {
    app.parse(argc, argv);
    // Sizes runs inside the try because it throws CLI::ValidationError, a ParseError, so a bad
    // range ends the same way as an unknown option.
    sizes = sizeItems.empty() ? DefaultSizes() : Sizes(sizeItems);
    for (const std::string& s : scans)
      if (!FindScanFault(s)) throw CLI::ValidationError("--scans", "no scan fault \"" + s + "\"");
  } catch (const CLI::ParseError& e) {
    // app.exit prints the message or the help text. It returns 0 for --help, which counts as
    // success, and any other value becomes the usage status.
    return app.exit(e) == 0 ? kExitNothingWrong : kExitUsage;
  }
  const Tools tools{bin + "/glyfrule", bin + "/glyfrule-render", bin + "/glyfrule-read"};
  for (const std::string& t : {tools.glyfrule, tools.render, tools.read})
    if (access(t.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "read_accuracy: %s is not there; build first or give --bin\n", t.c_str());
      return kExitUsage;
    }
  PlanOptions options{fonts, sizes, dpis, scans, {}, quick, seed};
  // The calibration folders are read only when that family was asked for, so a run with other
  // fonts works without them.
  if (std::find(fonts.begin(), fonts.end(), kCalibrationFamily) != fonts.end()) {
    for (const std::string& dir : calibrationDirs) {
      std::vector<CalibrationJob> jobs;
      std::string error;
      if (!ReadCalibration(dir, &jobs, &error)) {
        std::fprintf(stderr, "read_accuracy: %s (give --calibration=DIR,..., or leave calibration out of --fonts)\n",
                     error.c_str());
        return kExitUsage;
      }
      options.calibration.insert(options.calibration.end(), jobs.begin(), jobs.end());
    }
  }
  Plan plan = BuildPlan(options);
  // This renumbers the sources that remain, so it has to come before any index is used to name a
  // folder or a result file.
  if (!only.empty()) KeepCasesNamed(only, &plan);
  double load = 0;
  // Taken before the first child starts, so the report shows the load the machine already had and
  // not the sweep's own.
  getloadavg(&load, 1);
  const auto start = std::chrono::steady_clock::now();
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char dirTemplate[] = "/tmp/read_accuracy.XXXXXX";
  if (!mkdtemp(dirTemplate)) {
    std::perror("read_accuracy: mkdtemp");
    return kExitSomethingWrong;
  }
  const std::string work = dirTemplate;
  std::fprintf(stderr, "read_accuracy: %zu sources, %zu cases, %d processes, in %s\n", plan.sources.size(),
               plan.cases.size(), jobs, work.c_str());

  // Each source is rendered once; its cases read scans of the same pages.
  auto sourceDir = [&](size_t i) { return work + "/source-" + std::to_string(i); };
  // Maps a task number to a source index. With sources 0 and 2 to render and 1 from calibration it
  // holds {0, 2}, so task 1 works in source-2. Calibration sources already carry their pages and
  // truth from the plan.
  std::vector<size_t> toRender;
  for (size_t i = 0; i < plan.sources.size(); ++i)
    if (plan.sources[i].family != kCalibrationFamily) toRender.push_back(i);
  const std::vector<ChildEnd> rendered = RunInChildren(
      toRender.size(),
      [&](size_t k) {
        const std::string dir = sourceDir(toRender[k]);
        std::filesystem::create_directories(dir);
        std::string error;
        if (RenderSource(plan.sources[toRender[k]], tools, dir, &error)) return 0;
        // The child's memory is gone when it ends, so the reason for a failure travels to the
        // parent in a file.
        std::ofstream(dir + "/error") << error;
        return 1;
      },
      jobs, kCaseTimeoutSeconds, [&](size_t done) { Progress("rendered", done, toRender.size()); });
  // Indexed by source, not by task, with an empty string meaning the source is usable. The cases
  // look up their own source here.
  std::vector<std::string> sourceProblem(plan.sources.size());
  for (size_t k = 0; k < toRender.size(); ++k) {
    Source& s = plan.sources[toRender[k]];
    std::string error;
    // A child that was killed or timed out may have left half its files, so its folder is not
    // looked at.
    if (!rendered[k].problem.empty()) sourceProblem[toRender[k]] = "render: " + rendered[k].problem;
    else if (!LoadRendered(sourceDir(toRender[k]), &s, &error)) {
      std::ifstream in(sourceDir(toRender[k]) + "/error");
      // The renderer's own message replaces the one LoadRendered gave. Where no error file was
      // written the stream fails to open, getline leaves the string alone and the "missing"
      // message stays.
      std::getline(in, error);
      sourceProblem[toRender[k]] = "render: " + error;
    }
  }

  auto resultPath = [&](size_t i) { return work + "/case-" + std::to_string(i) + ".json"; };
  // These children fork after the loop above has filled in pages and truth, and they see both
  // through their copy of `plan`. Starting them sooner would give them sources without pages.
  const std::vector<ChildEnd> ends = RunInChildren(
      plan.cases.size(),
      [&](size_t i) {
        const Case& c = plan.cases[i];
        // Nothing can be scanned, so no result file is written. The parent finds the reason in
        // `sourceProblem` and not in the child's status.
        if (!sourceProblem[c.source].empty()) return 0;
        const CaseResult r = RunCase(plan.sources[c.source], c, tools, work + "/scan-" + std::to_string(i), keep);
        std::ofstream(resultPath(i)) << ToJson(r).dump();
        return 0;
      },
      jobs, kCaseTimeoutSeconds, [&](size_t done) { Progress("read", done, plan.cases.size()); });
  std::vector<CaseResult> results(plan.cases.size());
  for (size_t i = 0; i < plan.cases.size(); ++i) {
    CaseResult& r = results[i];
    // The earliest cause wins: a failed source, then a child that ended badly, and only then the
    // result file. Each case thus gets either a result or a problem.
    if (!sourceProblem[plan.cases[i].source].empty()) r.problem = sourceProblem[plan.cases[i].source];
    else if (!ends[i].problem.empty()) r.problem = ends[i].problem;
    else {
      try {
        r = CaseResultFromJson(nlohmann::json::parse(std::ifstream(resultPath(i))));
      } catch (const std::exception& e) {
        // A result file that is missing or cut short makes the parse throw, which marks this one
        // case unmeasured and lets the others count.
        r.problem = std::string("no result: ") + e.what();
      }
    }
  }
  // Has to wait until every result file has been read, since they live in the same folder as the
  // scans.
  if (!keep) std::filesystem::remove_all(work);

  RunFacts facts;
  for (int i = 0; i < argc; ++i) facts.commandLine += (i ? " " : "") + std::string(argv[i]);
  facts.date = UtcNow();
  facts.reader = tools.read;
  facts.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  facts.jobs = jobs;
  facts.cores = static_cast<int>(std::thread::hardware_concurrency());
  facts.load = load;
  facts.seed = seed;
  facts.fonts = fonts;
  facts.scans = scans;
  facts.sizes = sizes;
  facts.dpis = dpis;
  const std::string text = AccuracyReport(plan, results, facts);
  if (report.empty()) {
    // Only the report goes to standard output. Progress and the headline use standard error, so
    // the output can be redirected to a file.
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else {
    std::string error;
    if (!WriteFileAtomically(report, text, &error)) {
      std::fprintf(stderr, "read_accuracy: %s\n", error.c_str());
      return kExitSomethingWrong;
    }
  }
  const Headline h = Summarise(results);
  std::fprintf(stderr, "read_accuracy: %s", HeadlineText(h).c_str());
  std::fprintf(stderr, "read_accuracy: %.0f s\n", facts.seconds);
  // A case without a measurement fails the run as well, so a sweep that could not read its pages
  // does not pass for a perfect one.
  return h.wrong == 0 && h.unmeasured == 0 ? kExitNothingWrong : kExitSomethingWrong;
}

}  // namespace
}  // namespace glyfrule::bench

int main(int argc, char** argv) { return glyfrule::bench::Main(argc, argv); }
