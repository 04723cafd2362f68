// The sweep's results as Markdown: how it was measured, the figures,
// the confidence table and every miss.
#ifndef GLYFRULE_BENCH_READ_ACCURACY_REPORT_H_
#define GLYFRULE_BENCH_READ_ACCURACY_REPORT_H_

#include <string>
#include <vector>

#include "read_accuracy/plan.h"
#include "read_accuracy/case_runner.h"

namespace glyfrule::bench {

/// Everything the report tells besides the results themselves.
struct RunFacts {
  std::string commandLine;  ///< how the sweep was run
  std::string date;         ///< UTC, when it ended
  std::string reader;       ///< the glyfrule-read binary measured
  double seconds = 0;       ///< the whole sweep, wall clock
  int jobs = 0;             ///< parallel processes
  int cores = 0;            ///< the machine's
  double load = 0;          ///< its load average over a minute when the sweep began
  uint32_t seed = 0;
  std::vector<std::string> fonts, scans;
  std::vector<int> sizes, dpis;
};

/// The figures a run is judged by.
struct Headline {
  int cases = 0, casesRight = 0, unmeasured = 0, refused = 0;
  int chars = 0, right = 0, undecided = 0, notRead = 0, wrong = 0, wrongConfident = 0;
};

/// No wrong whole-dot width may carry this confidence or more.
inline constexpr double kConfidentAt = 0.9;

/// Counts `results`.
Headline Summarise(const std::vector<CaseResult>& results);

/// The whole report. Never fails.
std::string AccuracyReport(const Plan& plan, const std::vector<CaseResult>& results, const RunFacts& facts);

/// The headline as a few plain lines for the terminal.
std::string HeadlineText(const Headline& h);

}  // namespace glyfrule::bench

#endif  // GLYFRULE_BENCH_READ_ACCURACY_REPORT_H_
