#include "render/page_raster.h"

#include <algorithm>

namespace glyfrule {

PixelBox LogicalPageBox(const PageGeometry& page, int dpi) {
  const int scale = dpi / 300;
  return PixelBox{page.logicalLeft * scale, 0, (page.logicalLeft + page.logicalWidth) * scale,
                  page.paperHeight * scale};
}

PixPtr NewPagePix(const PageGeometry& page, int dpi) {
  const int scale = dpi / 300;
  PixPtr pix(pixCreate(page.paperWidth * scale, page.paperHeight * scale, 8));
  if (!pix) return nullptr;
  pixSetAllArbitrary(pix.get(), 255);
  pixSetResolution(pix.get(), dpi, dpi);
  return pix;
}

PixelBox Intersect(const PixelBox& a, const PixelBox& b) {
  return PixelBox{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                  std::min(a.y1, b.y1)};
}

void FillPixels(PIX* pix, PixelBox box, const PixelBox& clip, int grey) {
  box = Intersect(box, clip);
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return;
  const int w = box.x1 - box.x0, h = box.y1 - box.y0;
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
  const int gx = penX + glyph.left, gy = baselineY - glyph.top;
  const PixelBox box = Intersect(PixelBox{gx, gy, gx + glyph.width, gy + glyph.rows}, clip);
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return;
  l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (int y = box.y0; y < box.y1; ++y) {
    l_uint32* line = data + static_cast<ptrdiff_t>(y) * wpl;
    const unsigned char* src = glyph.coverage.data() + static_cast<size_t>(y - gy) * glyph.width;
    for (int x = box.x0; x < box.x1; ++x) {
      const int ink = 255 - src[x - gx];
      if (static_cast<int>(GET_DATA_BYTE(line, x)) > ink) SET_DATA_BYTE(line, x, ink);
    }
  }
}

}  // namespace glyfrule
