#include "print/pages.h"

#include <string>

#include "print/grid.h"
#include "print/paper_size.h"
#include "print/primitives.h"

namespace glyfrule {

bool PrintAllPages(PrinterPort& port, const JobSettings& settings,
                   const GridMetrics& metrics) {
  for (const PageRange& page : PrintedPages(settings, metrics))
    if (!PrintPage(port, settings, metrics, page)) return false;
  return true;
}

bool PrintPage(PrinterPort& port, const JobSettings& settings,
               const GridMetrics& metrics, const PageRange& page) {
  if (!SendShiftLine(port, kShiftIn) || !DrawGrid(port, metrics)) return false;
  const char endMark[] = {char(kSpaceEndMark), '\0'};
  for (unsigned c = page.firstChar, k = 1; c <= page.lastChar; ++c, ++k) {
    if (!MoveTo(port, 0, RowY(metrics, k))) return false;
    // One write per copy: the stream's write boundaries are part of its
    // contract, not only its bytes.
    const char ch = static_cast<char>(c);
    for (unsigned n = 0; n < metrics.rowLength; ++n)
      if (!port.Write(std::string_view(&ch, 1))) return false;
    // The row of spaces is invisible; the mark shows where it ends.
    if (!SendLine(port, c == ' ' ? std::string_view(endMark) : std::string_view()))
      return false;
  }
  return PrintLabelLine(port, settings, metrics, page.pageNumber) &&
         SendPageEnd(port, settings);
}

bool PrintLabelLine(PrinterPort& port, const JobSettings& settings,
                    const GridMetrics& metrics, uint8_t pageNumber) {
  if (!SendShiftLine(port, kShiftOut) || !MoveTo(port, 0, kLabelLineY)) return false;
  return SendLine(port, std::string{kShiftOut} + LabelLineText(settings, metrics, pageNumber));
}

}  // namespace glyfrule
