// Where things lie on a sheet: the one description of the page that the
// printer code draws and the scan reader looks for.
#ifndef GLYFRULE_SETUP_GRID_LAYOUT_H_
#define GLYFRULE_SETUP_GRID_LAYOUT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "glyfrule/grid_metrics.h"
#include "glyfrule/job_settings.h"

namespace glyfrule {

inline constexpr uint16_t kRuleHeight = 2900;   ///< dots, every rule
inline constexpr uint16_t kLeftEdgeWidth = 2;   ///< dots, the rule at x = 0
inline constexpr uint16_t kLabelLineY = 3000;   ///< dots, every page
inline constexpr uint8_t kFirstCode = 32;       ///< space
inline constexpr uint8_t kLastCode = 126;       ///< "~"
inline constexpr uint8_t kSpaceEndMark = '!';   ///< ends the row of spaces

/// The first ruler unit that gets a rule and a number: 10 on long rulers
/// (rulerTop >= 100), else 5.
uint16_t FirstUnit(const GridMetrics& metrics);

/// Width in dots of the rule of ruler unit `unit`: 6 at multiples of 10,
/// 4 at other multiples of 5, else 1.
uint16_t UnitRuleWidth(uint16_t unit);

/// y in dots of the k-th character row of a page, k counted from 1.
uint16_t RowY(const GridMetrics& metrics, unsigned k);

/// The characters of one printed page.
struct PageRange {
  uint8_t firstChar = 0;   ///< inclusive
  uint8_t lastChar = 0;    ///< inclusive, never above kLastCode
  uint8_t pageNumber = 0;  ///< from 1
};

/// The pages a run prints, in order: all pageCount of them, or the first
/// alone when settings.firstPageOnly is set.
std::vector<PageRange> PrintedPages(const JobSettings& settings,
                                    const GridMetrics& metrics);

/// The text of page `pageNumber`'s label line, without the shift-out
/// that selects its font: the label (with its style suffixes), the point
/// size, the row length and "page/pageCount".
std::string LabelLineText(const JobSettings& settings, const GridMetrics& metrics,
                          uint8_t pageNumber);

}  // namespace glyfrule

#endif  // GLYFRULE_SETUP_GRID_LAYOUT_H_
