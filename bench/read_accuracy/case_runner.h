// One source rendered, and one case scanned, read and scored, with the
// real programs run as processes.
#ifndef GLYFRULE_BENCH_READ_ACCURACY_CASE_RUNNER_H_
#define GLYFRULE_BENCH_READ_ACCURACY_CASE_RUNNER_H_

#include <nlohmann/json.hpp>
#include <string>

#include "read_accuracy/plan.h"
#include "read_accuracy/case_score.h"

namespace glyfrule::bench {

/// The programs under test.
struct Tools {
  std::string glyfrule, render, read;
};

/// Prints `source`'s job with glyfrule and renders it with
/// glyfrule-render into the folder `dir` (page-1.png ..., widths.json).
/// Returns false with `*error` set (the failing program's first line)
/// when either program fails.
bool RenderSource(const Source& source, const Tools& tools, const std::string& dir, std::string* error);

/// Fills `source->pages` and `source->truth` from what RenderSource
/// wrote into `dir`. Returns false with `*error` set when a page or the
/// widths are missing.
bool LoadRendered(const std::string& dir, Source* source, std::string* error);

/// The reader's command line for `source`: its job options in '-' form
/// when `withOptions`, the JSON format, then the image files.
std::vector<std::string> ReaderArgs(const Source& source, bool withOptions, const std::vector<std::string>& images);

struct CaseResult {
  CaseScore score;
  int status = -1;       ///< the reader's exit status, -1 when a signal ended it
  std::string problem;   ///< set when the case could not be measured (scan failed, the run timed out)
  double seconds = 0;    ///< the reader's run, wall clock
};

/// Scans `source` with `c`'s fault into the folder `dir` (removed
/// again unless `keepScans`), reads it with glyfrule-read and scores
/// the reading. Never fails: what goes wrong is in the result.
CaseResult RunCase(const Source& source, const Case& c, const Tools& tools, const std::string& dir,
                   bool keepScans);

nlohmann::json ToJson(const CaseResult& result);
/// Throws nlohmann::json::exception when `j` is not ToJson's output.
CaseResult CaseResultFromJson(const nlohmann::json& j);

}  // namespace glyfrule::bench

#endif  // GLYFRULE_BENCH_READ_ACCURACY_CASE_RUNNER_H_
