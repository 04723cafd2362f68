/*
 * Draws fills and glyphs onto an 8-bit page where 0 is black and 255 is white. Each drawing
 * routine first cuts its work to a clip box, since the pixel access itself checks no bounds.
 * Glyphs and grey fills replace a pixel only when the new value is darker, so overlapping marks do
 * not lighten each other. Glyphs come either as a ready bitmap or as an outline that FreeType
 * renders straight onto the page.
 */
#include "render/page_raster.h"

#include <algorithm>

#include FT_OUTLINE_H

namespace glyfrule {

PixelBox LogicalPageBox(const PageGeometry& page, int dpi) {
  // Integer division, so `dpi` has to be a multiple of 300. At 600 the scale is 2, and the Letter
  // box runs from x 150 to 4950 and y 0 to 6600.
  const int scale = dpi / 300;
  return PixelBox{page.logicalLeft * scale, 0, (page.logicalLeft + page.logicalWidth) * scale,
                  page.paperHeight * scale};
}

PixOwner NewPagePix(const PageGeometry& page, int dpi) {
  const int scale = dpi / 300;
  PixOwner pix(pixCreate(page.paperWidth * scale, page.paperHeight * scale, 8));
  if (!pix) return nullptr;
  // pixCreate hands out zeroed pixels, which are black at this depth.
  pixSetAllArbitrary(pix.get(), 255);
  pixSetResolution(pix.get(), dpi, dpi);
  return pix;
}

// Boxes that do not meet can come out with x0 greater than x1, so callers test with >= before they
// compute a width.
PixelBox Intersect(const PixelBox& a, const PixelBox& b) {
  return PixelBox{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                  std::min(a.y1, b.y1)};
}

void FillPixels(PIX* pix, PixelBox box, const PixelBox& clip, int grey) {
  box = Intersect(box, clip);
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return;
  const int w = box.x1 - box.x0, h = box.y1 - box.y0;
  // Clearing or setting all bits gives exactly 0 or 255, so whole areas can go through
  // pixRasterop. White overwrites ink here, unlike the grey loop below, which leaves darker pixels
  // alone.
  if (grey <= 0 || grey >= 255) {
    pixRasterop(pix, box.x0, box.y0, w, h, grey <= 0 ? PIX_CLR : PIX_SET, nullptr, 0, 0);
    return;
  }
  l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (int y = box.y0; y < box.y1; ++y) {
    l_uint32* line = data + static_cast<ptrdiff_t>(y) * wpl;
    for (int x = box.x0; x < box.x1; ++x)
      if (static_cast<int>(GET_DATA_BYTE(line, x)) > grey) SET_DATA_BYTE(line, x, grey);
  }
}

void DrawCoverage(PIX* pix, const GlyphBitmap& glyph, int penX, int baselineY,
                  const PixelBox& clip) {
  // `top` counts up from the baseline while page rows count down: with the baseline at 100 and
  // `top` 20, the first glyph row lands on row 80.
  const int gx = penX + glyph.left, gy = baselineY - glyph.top;
  const PixelBox box = Intersect(PixelBox{gx, gy, gx + glyph.width, gy + glyph.rows}, clip);
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return;
  l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (int y = box.y0; y < box.y1; ++y) {
    l_uint32* line = data + static_cast<ptrdiff_t>(y) * wpl;
    // Coverage rows are packed, `width` bytes each. Subtracting `gy` skips the rows that clipping
    // removed at the top.
    const unsigned char* src = glyph.coverage.data() + static_cast<size_t>(y - gy) * glyph.width;
    for (int x = box.x0; x < box.x1; ++x) {
      const int ink = 255 - src[x - gx];
      if (static_cast<int>(GET_DATA_BYTE(line, x)) > ink) SET_DATA_BYTE(line, x, ink);
    }
  }
}

namespace {

struct SpanTarget {
  PIX* pix;
  int penX, baselineY;
  PixelBox clip;
};

void DarkenSpans(int y, int count, const FT_Span* spans, void* user) {
  const SpanTarget& t = *static_cast<SpanTarget*>(user);
  // FreeType's row 0 lies just above the baseline, which is page row baselineY - 1; the extra 1
  // keeps this in line with DrawCoverage.
  const int row = t.baselineY - y - 1;
  if (row < t.clip.y0 || row >= t.clip.y1) return;
  l_uint32* line = pixGetData(t.pix) + static_cast<ptrdiff_t>(row) * pixGetWpl(t.pix);
  for (int i = 0; i < count; ++i) {
    const int ink = 255 - spans[i].coverage;
    const int x0 = std::max(t.clip.x0, t.penX + spans[i].x);
    const int x1 = std::min(t.clip.x1, t.penX + spans[i].x + spans[i].len);
    for (int x = x0; x < x1; ++x)
      if (static_cast<int>(GET_DATA_BYTE(line, x)) > ink) SET_DATA_BYTE(line, x, ink);
  }
}

}  // namespace

void DrawLargeGlyph(PIX* pix, FT_Library library, FT_Outline* outline, int penX, int baselineY,
                    const PixelBox& clip) {
  SpanTarget target{pix, penX, baselineY, clip};
  FT_Raster_Params params{};
  params.source = outline;
  // DIRECT makes FreeType call `gray_spans` instead of filling a bitmap, and CLIP makes it honour
  // `clip_box`.
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = DarkenSpans;
  params.user = &target;
  // The clip box in the outline's own pixels: x from the pen, y up from the baseline.
  params.clip_box.xMin = clip.x0 - penX;
  params.clip_box.xMax = clip.x1 - penX;
  // Flipping the y axis swaps the edges: with the baseline at 100 and clip rows 0 to 3300, y runs
  // from -3200 to 100.
  params.clip_box.yMin = baselineY - clip.y1;
  params.clip_box.yMax = baselineY - clip.y0;
  FT_Outline_Render(library, outline, &params);
}

}  // namespace glyfrule
