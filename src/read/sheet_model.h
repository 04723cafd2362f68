// What a page of the job must look like, in the sheet's dots: the first
// stage of reading, built from the same layout code that prints the page.
#ifndef GLYFRULE_READ_SHEET_MODEL_H_
#define GLYFRULE_READ_SHEET_MODEL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "glyfrule/grid_metrics.h"
#include "glyfrule/job_settings.h"
#include "setup/grid_layout.h"

namespace glyfrule {

/// One vertical rule of the grid. Unit 0 is the left edge.
struct ModelRule {
  int unit = 0;
  int x = 0;          ///< dots, the rule's left side
  int width = 0;      ///< dots
  bool clipped = false;  ///< starts at or past the logical page's right edge, so never printed
  double centre() const { return x + width / 2.0; }
};

/// One character row: its code and its baseline.
struct ModelRow {
  uint8_t code = 0;
  int slot = 0;  ///< 1-based position down the page
  int y = 0;     ///< dots, the baseline
};

/// Every mark a page of the job carries, in dots (x from the left edge,
/// y down from the rules' top).
struct SheetModel {
  GridMetrics metrics{};
  PageRange range{};
  int pageCount = 0;              ///< pages of the complete job
  std::vector<ModelRule> rules;   ///< the left edge first, then units in order
  int rulesTop = 0;               ///< dots, where every rule starts
  int rulesBottom = kRuleHeight;  ///< dots, where every rule ends
  std::vector<ModelRow> rows;     ///< in slot order
  int labelY = kLabelLineY;       ///< the label line's baseline
  std::string labelText;          ///< what the label line says, as printed
  std::string jobName;            ///< the options that print this grid, for messages ("-P=12")
  int clipX = 0;                  ///< dots, the logical page's right edge

  /// The rule of `unit`, or nullptr when the ruler has none.
  const ModelRule* RuleOf(int unit) const;
};

/// The logical page's width in dots: what lies at or beyond it is not
/// printed. Letter's, which the sheets are laid out for; an A4 printer's
/// is narrower and clips the last units of most rulers.
inline constexpr int kLogicalPageWidth = 2400;
inline constexpr int kA4LogicalPageWidth = 2338;

/// How the options that print `settings`' grid are written, for
/// messages: "-C=n" when a row length was given, else "-P=n".
std::string JobName(const JobSettings& settings);

/// Whether jobs `a` and `b` print one grid: the same point size and row
/// length, so the same pages. Cannot fail.
bool SameGrid(const JobSettings& a, const JobSettings& b);

/// The model of page `range` of the job that `settings` and `metrics`
/// describe; `settings.labelText` carries the style suffixes the printer
/// appended (as BuildFontSelect leaves it). Cannot fail.
SheetModel BuildSheetModel(const JobSettings& settings, const GridMetrics& metrics,
                           const PageRange& range);

/// `model` as a printer whose logical page is `width` dots wide prints
/// it: every rule that starts at or past that width clipped.
SheetModel WithLogicalPageWidth(const SheetModel& model, int width);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_SHEET_MODEL_H_
