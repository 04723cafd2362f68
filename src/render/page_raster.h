// The raster of one page: an 8-bit grey Leptonica PIX, white paper.
#ifndef GLYFRULE_RENDER_PAGE_RASTER_H_
#define GLYFRULE_RENDER_PAGE_RASTER_H_

#include <leptonica/allheaders.h>

#include <memory>

#include "image/pix_owner.h"
#include "render/font_face.h"
#include "render/page_geometry.h"

namespace glyfrule {


/// A rectangle of pixels, x0 <= x < x1, y0 <= y < y1.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

/// The pixel box of the logical page of `page` at `dpi`: what marks are
/// clipped to (the logical page's width, the paper's full height).
PixelBox LogicalPageBox(const PageGeometry& page, int dpi);

/// A white 8-bit page the size of the paper at `dpi`, its resolution set.
/// Null when Leptonica cannot allocate it.
PixOwner NewPagePix(const PageGeometry& page, int dpi);

/// The intersection of `a` and `b`; empty (x0 >= x1 or y0 >= y1) when they
/// do not meet.
PixelBox Intersect(const PixelBox& a, const PixelBox& b);

/// Sets the pixels of `box` clipped to `clip` to black (`grey` 0), white
/// (255) or darkens them to `grey` at most.
void FillPixels(PIX* pix, PixelBox box, const PixelBox& clip, int grey);

/// Darkens `pix` by the coverage of `glyph` with its pen position at
/// pixel (`penX`, `baselineY`): each pixel keeps the darker of itself and
/// the glyph. Parts outside `clip` are left alone.
void DrawCoverage(PIX* pix, const GlyphBitmap& glyph, int penX, int baselineY,
                  const PixelBox& clip);

/// Renders `outline` (pixel units, y up, origin at the pen) straight onto
/// `pix` with its pen at pixel (`penX`, `baselineY`), darkening as
/// DrawCoverage does; FreeType only visits the part inside `clip`, so a
/// glyph of any size costs no more memory than the page.
void DrawLargeGlyph(PIX* pix, FT_Library library, FT_Outline* outline, int penX, int baselineY,
                    const PixelBox& clip);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_PAGE_RASTER_H_
