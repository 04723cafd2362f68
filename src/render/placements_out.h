// The placements file: where every character printed stands, to check
// set text against its widths (a justified line ends at its margin).
#ifndef GLYFRULE_RENDER_PLACEMENTS_OUT_H_
#define GLYFRULE_RENDER_PLACEMENTS_OUT_H_

#include <string>
#include <vector>

#include "render/printer.h"

namespace glyfrule {

/// The CSV text of `placed`, in the order printed, with the header
/// page,code,char,x_dots,y_dots,advance_dots: the page (1-based), the
/// character, its origin on the baseline in dots from the paper's top-left
/// corner and the dots the cursor moved by after it, 4 decimals each.
/// A char that CSV would misread is quoted; codes outside 32..126 leave
/// char empty.
std::string FormatPlacements(const std::vector<PlacedCharacter>& placed);

/// Writes FormatPlacements to `path` atomically. Returns false with `*error`.
bool WritePlacements(const std::string& path, const std::vector<PlacedCharacter>& placed,
                     std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_PLACEMENTS_OUT_H_
