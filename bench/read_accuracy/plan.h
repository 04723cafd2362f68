// What the sweep measures: the clean pages (sources) and the ways each
// is scanned and read (cases).
#ifndef GLYFRULE_BENCH_READ_ACCURACY_PLAN_H_
#define GLYFRULE_BENCH_READ_ACCURACY_PLAN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "read_accuracy/truth.h"

namespace glyfrule::bench {

/// The family of the calibration printer's pages in --fonts and the report.
inline constexpr const char* kCalibrationFamily = "calibration";

/// One set of clean pages: rendered by glyfrule-render, or printed by
/// the calibration printer.
struct Source {
  std::string family;                     ///< "liberation", "dejavu", "urw", a fontconfig name, or kCalibrationFamily
  std::string face;                       ///< fontconfig name, or the calibration job's name
  int points = 0;
  int dpi = 0;                            ///< the resolution the pages are printed at
  bool fractional = false;                ///< rendered with --fractional-advance
  bool wholeJob = false;                  ///< every page; else the first page alone (/D)
  int onePage = 0;                        ///< from 2: that page of the whole job, read alone; 0 none
  std::vector<std::string> args;          ///< glyfrule's arguments: the label, then '/' options
  std::vector<std::string> pages;         ///< the calibration's page files; empty until rendered
  TruthTable truth;                       ///< the calibration's; a render's comes with its pages
  std::vector<int> codes;                 ///< the characters its pages hold, from the sheet's layout
  int rowLength = 0;                      ///< characters per row, from the sheet's layout
  int pageCount = 0;                      ///< pages printed

  /// A short unique name: family, face, size, dpi, advance, extent.
  std::string Name() const;
};

/// One scan of a source, read by glyfrule-read.
struct Case {
  size_t source = 0;        ///< index into Plan::sources
  std::string fault;        ///< a ScanFault name
  bool withOptions = true;  ///< the job options on the reader's command line; else none
  uint32_t seed = 0;        ///< every random draw of its scan
};

struct Plan {
  std::vector<Source> sources;
  std::vector<Case> cases;
};

struct PlanOptions {
  std::vector<std::string> fonts;       ///< families or fontconfig names, kCalibrationFamily among them
  std::vector<int> sizes;               ///< point sizes of first pages
  std::vector<int> dpis;                ///< render resolutions
  std::vector<std::string> scans;       ///< fault names, "clean" among them or not
  std::vector<CalibrationJob> calibration;
  bool quick = false;                   ///< one fault per source, whole jobs at 12 points only
  uint32_t seed = 1;
};

/// The faces of a family name ("liberation", "dejavu", "urw"); any
/// other name is a fontconfig name, a family of one face.
std::vector<std::string> FamilyFaces(const std::string& family);

/// The point sizes whose whole jobs are read, besides every first page.
const std::vector<int>& WholeJobSizes();

/// The sizes the sweep reads by default: every size from 1 to 72 points,
/// and a spread over 73 to 218 that meets every row length the sheet
/// prints there (4, 3 and 2 copies a row) at both ends of each.
std::vector<int> DefaultSizes();

/// The smallest size whose first page is also read with a later page of
/// the whole job, alone: a first page from here up holds six rows or
/// fewer (at 154 points and up the space row alone, which its "!" row on
/// the next page decides), so a later page is what meets other glyphs.
inline constexpr int kLaterPageFrom = 73;

/// The page of a job of `pageCount` pages (2 or more) read alone for
/// size `points`, turning with the size so the spread meets different
/// glyphs: 2 to pageCount.
int LaterPage(int points, int pageCount);

/// A case's name as the report lists it: the source's name, the fault,
/// and "no job options" where it has none.
std::string CaseName(const Source& source, const Case& c);

/// Keeps only the cases whose CaseName holds `text`, and the sources
/// they read. Never fails; the plan may end up empty.
void KeepCasesNamed(const std::string& text, Plan* plan);

/// How BuildPlan chooses whole jobs, and which reads each source gets,
/// in words for the report.
std::string WholeJobRule();
std::string ReadRule();

/// The size band a point size falls in, for the summary ("4–9" ...).
std::string SizeBand(int points);

/// Fills `codes`, `rowLength` and `pageCount` of `*source` from its
/// `args` with glyfrule's own option and layout code. Returns false when
/// glyfrule would not print the job.
bool DescribeJob(Source* source);

/// Every source and case `options` select; sources whose job glyfrule
/// would not print are left out. Unknown fault names are the
/// caller's to refuse (FindScanFault). Never fails; may be empty.
Plan BuildPlan(const PlanOptions& options);

}  // namespace glyfrule::bench

#endif  // GLYFRULE_BENCH_READ_ACCURACY_PLAN_H_
