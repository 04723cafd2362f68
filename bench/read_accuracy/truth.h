// The widths a reading is judged against: the virtual printer's own
// escapements, or the calibration printer's measured ones.
#ifndef GLYFRULE_BENCH_READ_ACCURACY_TRUTH_H_
#define GLYFRULE_BENCH_READ_ACCURACY_TRUTH_H_

#include <map>
#include <string>
#include <vector>

namespace glyfrule::bench {

struct Truth {
  int whole = 0;          ///< dots the printer moved by
  double exact = 0;       ///< the exact advance, dots; only where hasExact
  bool hasExact = false;  ///< false for the calibration printer
};

/// Truth by character code.
using TruthTable = std::map<int, Truth>;

/// Reads the widths file glyfrule-render writes for a `.json` name: rows
/// of code, width_dots and advance_dots. Returns false with `*error` set
/// when the file cannot be read, is malformed or holds no row.
bool ReadRenderWidths(const std::string& path, TruthTable* truth, std::string* error);

/// One job of the calibration printer.
struct CalibrationJob {
  std::string name;               ///< short name, as cases.json gives it
  std::vector<std::string> args;  ///< glyfrule's arguments, label first
  int dpi = 0;                    ///< the resolution the pages were printed at
  std::vector<std::string> pages; ///< page files, full paths, in page order
  TruthTable truth;               ///< whole dots only
};

/// Reads `dir`/cases.json. Returns false with `*error` set when it is
/// missing or malformed.
bool ReadCalibration(const std::string& dir, std::vector<CalibrationJob>* jobs, std::string* error);

}  // namespace glyfrule::bench

#endif  // GLYFRULE_BENCH_READ_ACCURACY_TRUTH_H_
