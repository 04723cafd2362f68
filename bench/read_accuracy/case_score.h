// Scoring one reading of one case against the truth.
#ifndef GLYFRULE_BENCH_READ_ACCURACY_CASE_SCORE_H_
#define GLYFRULE_BENCH_READ_ACCURACY_CASE_SCORE_H_

#include <string>
#include <vector>

#include "read_accuracy/truth.h"

namespace glyfrule::bench {

/// From best to worst. A wrong width is the fault that matters most: a
/// user who gets one has no way to know.
enum class Verdict {
  kRight,      ///< the width given is the truth
  kUndecided,  ///< no width, but candidates that hold the truth
  kNotRead,    ///< no width, with a reason (or the job was refused)
  kWrong,      ///< a width given that is not the truth, or candidates without it
};

const char* VerdictName(Verdict v);

struct CharScore {
  int code = 0;
  Verdict verdict = Verdict::kNotRead;
  bool hasWidth = false;  ///< a whole-dot width was given
  double width = 0;       ///< whole dots, when hasWidth
  double estimate = 0;    ///< dots; NaN when the reader gave none
  double confidence = 0;
  std::string detail;     ///< what was read against what was true, or the reason
};

/// How the reader process ended.
struct ReaderRun {
  int status = -1;        ///< exit status; -1 when a signal ended it
  int signal = 0;
  std::string out, err;   ///< standard output and standard error
};

struct CaseScore {
  std::vector<CharScore> chars;  ///< one per character the pages hold, then any the reader invented
  bool refused = false;          ///< no table at all
  std::string refusal;           ///< the reader's first diagnostic, when refused
  std::string statusNote;        ///< set when the exit status contradicts the table
};

/// Width allowance of a fractional render, dots: 1/rowLength + this.
inline constexpr double kFractionalSlackDots = 0.05;

/// Scores `run` for pages that hold the characters `expected`, against
/// `truth`. A whole-dot width is right when it equals truth.whole; for
/// `fractional` renders also when the estimate lies within
/// 1/`rowLength` + kFractionalSlackDots of truth.exact. A table that
/// cannot be parsed makes every expected character not read, with the
/// reader's first line on standard error as the reason. A width for a
/// character the pages do not hold is wrong. Never fails.
CaseScore ScoreReading(const std::vector<int>& expected, const TruthTable& truth, bool fractional,
                       int rowLength, const ReaderRun& run);

/// `text` with every run of digits (and a decimal point in one) as "N",
/// so that refusals group by their cause.
std::string CauseOf(const std::string& text);

}  // namespace glyfrule::bench

#endif  // GLYFRULE_BENCH_READ_ACCURACY_CASE_SCORE_H_
