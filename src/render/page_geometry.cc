/*
 * Holds the fixed page tables for the two supported papers and the conversions from option text
 * and PCL page-size values to them. Lengths are in dots at 300 per inch, whatever resolution the
 * page is later rendered at.
 */
#include "render/page_geometry.h"

#include <cmath>
#include <strings.h>

#include <string>

namespace glyfrule {
namespace {

// PCL's page-size values.
constexpr double kLetterPageSize = 2;
constexpr double kA4PageSize = 26;

}  // namespace

PageGeometry GeometryOf(Paper paper) {
  if (paper == Paper::kA4) return PageGeometry{2480, 3508, 71, 2338, 150, Paper::kA4};
  return PageGeometry{2550, 3300, 75, 2400, 150, Paper::kLetter};
}

bool ParsePaper(std::string_view name, Paper* paper) {
  // strcasecmp needs a terminating NUL, which a string_view does not promise, hence the copy.
  const std::string s(name);
  if (strcasecmp(s.c_str(), "letter") == 0) {
    *paper = Paper::kLetter;
    return true;
  }
  if (strcasecmp(s.c_str(), "a4") == 0) {
    *paper = Paper::kA4;
    return true;
  }
  return false;
}

bool PaperOfPageSize(double pageSize, Paper* paper) {
  if (pageSize == kLetterPageSize) {
    *paper = Paper::kLetter;
    return true;
  }
  if (pageSize == kA4PageSize) {
    *paper = Paper::kA4;
    return true;
  }
  return false;
}

const char* PaperName(Paper paper) { return paper == Paper::kA4 ? "A4" : "Letter"; }

int DefaultTextLines(const PageGeometry& page, double topMargin, double vmi) {
  if (vmi <= 0) return 0;
  const double room = page.paperHeight - topMargin - 150;
  // Letter with a top margin of 150 and 50 dots a line: 3300 - 150 - 150 = 3000, so 60 lines; A4
  // has 3208, so 64.16 becomes 64. The small addend keeps a quotient that rounding left just under
  // a whole number from losing a line.
  return room <= 0 ? 0 : static_cast<int>(std::floor(room / vmi + 1e-9));
}

}  // namespace glyfrule
