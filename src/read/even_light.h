// A scan's paper brought to one grey level across the page, before any
// stage looks for ink on it.
#ifndef GLYFRULE_READ_EVEN_LIGHT_H_
#define GLYFRULE_READ_EVEN_LIGHT_H_

#include "image/pix_owner.h"

namespace glyfrule {

/// `grey` (8 bpp, no colormap) with its paper levelled: each pixel
/// scaled so that the paper about it, where a lamp lit it unevenly or the
/// page lifted off the glass, comes to white. The paper's level is the
/// page closed in grey (Leptonica's pixBackgroundNormMorph) by a square
/// wider than any mark the sheets print, so rules and type leave no trace
/// in it. A page whose paper varies by a few grey levels at most comes
/// back as it was, untouched. Where Leptonica cannot
/// level it (too small to reduce, out of memory), `grey` itself comes
/// back: the levelling only mends light, it is never needed to read.
/// The page is levelled in place, a strip at a time, so it costs a
/// strip's memory, not a page's; a page shared with another owner (a
/// clone) is copied first.
PixOwner LevelPaper(PixOwner grey);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_EVEN_LIGHT_H_
