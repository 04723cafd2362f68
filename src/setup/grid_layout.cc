/*
 * Turns the grid's metrics into page ranges, positions and label text by integer arithmetic alone.
 * It keeps no state and touches no port, so equal input gives equal results to whoever asks.
 */
#include "setup/grid_layout.h"

#include "print/primitives.h"

namespace glyfrule {

uint16_t FirstUnit(const GridMetrics& metrics) {
  return metrics.rulerTop >= 100 ? 10 : 5;
}

uint16_t UnitRuleWidth(uint16_t unit) {
  if (unit % 10 == 0) return 6;
  if (unit % 5 == 0) return 4;
  return 1;
}

uint16_t RowY(const GridMetrics& metrics, unsigned k) {
  // At 10 points lineHeight is 41 + 15 = 56, so row 1 lies at y = 112.
  return static_cast<uint16_t>((k + 1) * metrics.lineHeight);
}

std::vector<PageRange> PrintedPages(const JobSettings& settings,
                                    const GridMetrics& metrics) {
  std::vector<PageRange> pages;
  unsigned firstChar = kFirstCode;
  uint8_t pageNumber = 1;
  while (firstChar <= kLastCode) {
    // Both ends count, so a page holds rowsPerPage + 1 characters. At 10 points rowsPerPage is 48:
    // the first page is 32..80, the second would be 81..129 and is cut to 126.
    unsigned lastChar = static_cast<uint16_t>(firstChar + metrics.rowsPerPage);
    if (lastChar > kLastCode) lastChar = kLastCode;
    pages.push_back({uint8_t(firstChar), uint8_t(lastChar), pageNumber});
    firstChar = lastChar + 1;
    ++pageNumber;
    if (settings.firstPageOnly) break;
  }
  return pages;
}

std::string LabelLineText(const JobSettings& settings, const GridMetrics& metrics,
                          uint8_t pageNumber) {
  std::string line = settings.labelText;
  line += " " + NumberText(settings.pointSize, 1) + " Points, ";
  line += NumberText(metrics.rowLength, 1);
  line += " chars/line.  Character widths in dots (300/inch). ";
  line += NumberText(pageNumber, 1) + "/" + NumberText(metrics.pageCount, 1);
  return line;
}

}  // namespace glyfrule
