// What glyfrule-read printed, taken from its JSON table. Only the
// character code is required of a row: the reader's columns are still
// growing, so every other field may be missing.
#ifndef GLYFRULE_BENCH_READ_ACCURACY_READER_OUTPUT_H_
#define GLYFRULE_BENCH_READ_ACCURACY_READER_OUTPUT_H_

#include <optional>
#include <string>
#include <vector>

namespace glyfrule::bench {

struct ReaderRow {
  int code = 0;
  std::optional<double> width;     ///< whole dots; absent when not given
  std::optional<double> estimate;  ///< fractional estimate, dots
  double confidence = 0;
  std::vector<double> candidates;  ///< whole-dot widths it could not decide between
  std::string reason;              ///< why it was not read, when it says
};

/// Parses the reader's `--format=json` output: an object whose
/// "characters" array holds one object per character, with "code" and
/// optionally "width_dots" (null when not read), "estimate_dots",
/// "confidence", "reason" and "candidates" (an array of whole-dot widths
/// or a text of them separated by blanks, commas, bars or slashes).
/// Returns false with `*error` set when `text` is not such a table.
bool ParseReaderTable(const std::string& text, std::vector<ReaderRow>* rows, std::string* error);

}  // namespace glyfrule::bench

#endif  // GLYFRULE_BENCH_READ_ACCURACY_READER_OUTPUT_H_
