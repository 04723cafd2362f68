// How the reader's messages count pages, name jobs and list images, so
// that every message says it alike.
#include "read/job_words.h"

#include <cmath>

#include "read/sheet_model.h"
#include "setup/grid_layout.h"

namespace glyfrule {

std::string PagesText(size_t n) { return std::to_string(n) + (n == 1 ? " page" : " pages"); }

std::string JobWords(const JobSettings& s, const GridMetrics& m) {
  return std::to_string(s.pointSize) + " points, " + std::to_string(m.rowLength) + " chars/line";
}

std::string NoRulerPrinted(const JobSettings& s, const GridMetrics& m) {
  const int first = FirstUnit(m);
  if (first <= m.rulerTop && first * m.rowLength < kLogicalPageWidth) return {};
  // Half the longest row length whose first unit lands inside the page:
  // a rule at mid-page, and the label's own units to check it by.
  const int rowLength = kLogicalPageWidth / first / 2;
  return "at " + std::to_string(s.pointSize) + (s.pointSize == 1 ? " point, " : " points, ") +
         std::to_string(m.rowLength) + " chars/line, the sheet prints no rule but its left edge (unit " +
         std::to_string(first) +
         " would stand at " + std::to_string(first * m.rowLength) +
         " dots, where the printer stops printing): print it with /C=" + std::to_string(rowLength) + " or less";
}

long ToldDpi(double pixelsPerDot) {
  constexpr long kDpiStep = 25, kSheetDpi = 300;
  return kDpiStep * std::lround(kSheetDpi / kDpiStep * pixelsPerDot);
}

std::string NumberList(const std::vector<int>& numbers) {
  std::string text;
  for (size_t k = 0; k < numbers.size(); ++k)
    text += (k == 0 ? "" : k + 1 == numbers.size() ? " and " : ", ") + std::to_string(numbers[k]);
  return text;
}

}  // namespace glyfrule
