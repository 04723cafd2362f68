/*
 * Judges a reader's output against the known widths, character by character. ScoreReading parses
 * the table; without one it marks every expected character as not read, and otherwise it passes
 * each expected row that has a truth to Score, which tries a width, then candidates, then the
 * reason. Rows for characters outside the expected set are judged last, and the exit status is
 * then checked against the verdicts of the expected ones.
 */
#include "read_accuracy/case_score.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>

#include "read_accuracy/reader_output.h"

namespace glyfrule::bench {

namespace {

std::string Fixed(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

/// A width as the reader would print it: whole dots bare, else 3 decimals.
std::string Dots(double v) {
  return v == std::floor(v) ? std::to_string(static_cast<long>(v)) : Fixed(v);
}

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  const std::string prefix = "glyfrule-read: ";
  if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
  return line;
}

std::string TruthText(const Truth& t, bool fractional) {
  return fractional && t.hasExact ? std::to_string(t.whole) + " (" + Fixed(t.exact) + ")"
                                  : std::to_string(t.whole);
}

/// Whether a width or estimate stands for the truth.
bool Matches(double width, const std::optional<double>& estimate, const Truth& t, bool fractional,
             double allowance) {
  // Whole equality is tried first, so a right width stays right in a fractional render however far
  // off its estimate is. The exact width counts only when the render is fractional, the truth has
  // one and the reader gave an estimate.
  if (width == t.whole) return true;
  return fractional && t.hasExact && estimate && std::abs(*estimate - t.exact) <= allowance;
}

CharScore Score(const ReaderRow& row, const Truth& t, bool fractional, double allowance) {
  CharScore s;
  s.code = row.code;
  s.confidence = row.confidence;
  s.estimate = row.estimate ? *row.estimate : std::nan("");
  if (row.width) {
    s.hasWidth = true;
    s.width = *row.width;
    const bool right = Matches(*row.width, row.estimate, t, fractional, allowance);
    s.verdict = right ? Verdict::kRight : Verdict::kWrong;
    if (!right)
      s.detail = "read " + Dots(*row.width) +
                 (row.estimate ? " (" + Fixed(*row.estimate) + ")" : "") + ", true " +
                 TruthText(t, fractional);
    return s;
  }
  if (!row.candidates.empty()) {
    bool among = false;
    std::string list;
    for (double c : row.candidates) {
      // Here the candidate itself, not an estimate, is held against the exact width; passing no
      // estimate and false keeps Matches to the whole-dot test.
      among |= Matches(c, std::nullopt, t, false, allowance) ||
               (fractional && t.hasExact && std::abs(c - t.exact) <= allowance);
      list += (list.empty() ? "" : " or ") + Dots(c);
    }
    s.verdict = among ? Verdict::kUndecided : Verdict::kWrong;
    s.detail = "candidates " + list + ", true " + TruthText(t, fractional);
    return s;
  }
  s.verdict = Verdict::kNotRead;
  s.detail = row.reason.empty() ? "not read, no reason given" : row.reason;
  return s;
}

}  // namespace

const char* VerdictName(Verdict v) {
  switch (v) {
    case Verdict::kRight: return "right";
    case Verdict::kUndecided: return "undecided";
    case Verdict::kNotRead: return "not read";
    case Verdict::kWrong: return "WRONG";
  }
  return "?";
}

CaseScore ScoreReading(const std::vector<int>& expected, const TruthTable& truth, bool fractional,
                       int rowLength, const ReaderRun& run) {
  CaseScore score;
  // One dot spread over the row, plus the slack: a row length of 10 allows 0.1 + 0.05 = 0.15 dot.
  // A length of 0 counts as 1, which avoids a division by zero.
  const double allowance = 1.0 / std::max(rowLength, 1) + kFractionalSlackDots;
  std::vector<ReaderRow> rows;
  std::string error;
  if (!ParseReaderTable(run.out, &rows, &error)) {
    score.refused = true;
    // The reason is the signal if there was one, else the reader's first line on standard error,
    // else the exit status with the parse error.
    score.refusal = run.signal ? "ended by signal " + std::to_string(run.signal)
                  : run.err.empty() ? "exit status " + std::to_string(run.status) + ", " + error
                                    : FirstLine(run.err);
    for (int code : expected) score.chars.push_back({code, Verdict::kNotRead, false, 0, std::nan(""), 0, score.refusal});
    return score;
  }
  std::map<int, const ReaderRow*> byCode;
  // emplace keeps the first row when a code appears twice. The pointers stay valid because rows is
  // not changed after this.
  for (const ReaderRow& r : rows) byCode.emplace(r.code, &r);
  const std::set<int> held(expected.begin(), expected.end());
  bool unread = false;  // as the reader itself declares it: a wrong width it takes for read
  for (int code : expected) {
    const auto found = byCode.find(code);
    const auto t = truth.find(code);
    if (found == byCode.end() || t == truth.end()) {
      score.chars.push_back({code, Verdict::kNotRead, false, 0, std::nan(""), 0,
                             t == truth.end() ? "no truth for this code" : "missing from the table"});
    } else {
      score.chars.push_back(Score(*found->second, t->second, fractional, allowance));
    }
    const Verdict v = score.chars.back().verdict;
    unread |= v == Verdict::kNotRead || v == Verdict::kUndecided;
  }
  // Extra rows with neither width nor candidates claim nothing and are passed over.
  for (const ReaderRow& r : rows)
    if (!held.count(r.code) && (r.width || !r.candidates.empty())) {
      CharScore s{r.code, Verdict::kWrong, bool(r.width), r.width.value_or(0),
                  r.estimate.value_or(std::nan("")), r.confidence,
                  "a width for a character these pages do not hold"};
      score.chars.push_back(s);
    }
  if (run.status == 0 && unread)
    score.statusNote = "exit status 0, but not every character was read";
  else if (run.status != 0 && !unread)
    score.statusNote = "exit status " + std::to_string(run.status) + ", but every character was read";
  return score;
}

std::string CauseOf(const std::string& text) {
  // The optional fraction makes "1.25" one N, not "N.N". Static, so the pattern is compiled once.
  static const std::regex kNumber("[0-9]+([.][0-9]+)?");
  return std::regex_replace(text, kNumber, "N");
}

}  // namespace glyfrule::bench
