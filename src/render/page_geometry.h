// Where the PCL page lies on the paper, in PCL units (1/300 inch).
#ifndef GLYFRULE_RENDER_PAGE_GEOMETRY_H_
#define GLYFRULE_RENDER_PAGE_GEOMETRY_H_

#include <string_view>

namespace glyfrule {

enum class Paper { kLetter, kA4 };

/// Portrait page of one paper size. The PCL origin lies at
/// (logicalLeft, defaultTopMargin) on the paper.
struct PageGeometry {
  int paperWidth;        ///< the paper, in dots
  int paperHeight;
  int logicalLeft;       ///< left edge of the logical page from the paper's edge
  int logicalWidth;      ///< the logical page clips everything beyond it
  int defaultTopMargin;  ///< 1/2 inch
  Paper paper;           ///< the size this page is
};

/// The geometry of `paper`: Letter 2550 x 3300 with a logical page 2400
/// wide from 75; A4 2480 x 3508 with 2338 from 71.
PageGeometry GeometryOf(Paper paper);

/// Reads "letter" or "a4" (any case) into `*paper`. Returns false for
/// anything else.
bool ParsePaper(std::string_view name, Paper* paper);

/// The paper of a PCL page-size value (ESC "&l#A"): 2 is Letter, 26 is A4.
/// Returns false for any other value, which names a paper not rendered here.
bool PaperOfPageSize(double pageSize, Paper* paper);

/// "Letter" or "A4", as a user names it in a sentence.
const char* PaperName(Paper paper);

/// Lines of the default text length: the page less the top margin and a
/// 1/2-inch bottom margin, in whole lines of `vmi` dots (60 on Letter and
/// 64 on A4 at 6 lines per inch). 0 when `vmi` is not positive.
int DefaultTextLines(const PageGeometry& page, double topMargin, double vmi);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_PAGE_GEOMETRY_H_
