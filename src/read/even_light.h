// A scan's paper brought to one grey level across the page, for the
// stages that find the grid's rules by their ink.
#ifndef GLYFRULE_READ_EVEN_LIGHT_H_
#define GLYFRULE_READ_EVEN_LIGHT_H_

#include "read/ink_image.h"

namespace glyfrule {

/// `scan` with its paper levelled: each pixel scaled so that the paper
/// about it, where a lamp lit it unevenly or the page lifted off the
/// glass, comes to white; then as ink (MakeInkImage). The paper's level
/// is the page closed in grey (Leptonica's pixBackgroundNormMorph) by a
/// square wider than any mark the sheets print, so rules and type leave
/// no trace in it. A page lit evenly comes back as it was. False when
/// Leptonica cannot level it or the levelled page holds no contrast.
bool EvenlyLit(const InkImage& scan, InkImage* even);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_EVEN_LIGHT_H_
