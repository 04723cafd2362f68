#include "read/overlay.h"

#include <cmath>
#include <cstdio>

#include "files/atomic_file.h"
#include "setup/grid_layout.h"

namespace glyfrule {

namespace {

void Line(PIX* pix, const DotFrame& f, double X0, double Y0, double X1, double Y1, int width,
          l_uint8 r, l_uint8 g, l_uint8 b) {
  double x0, y0, x1, y1;
  f.ToPixel(X0, Y0, &x0, &y0);
  f.ToPixel(X1, Y1, &x1, &y1);
  pixRenderLineArb(pix, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                   static_cast<int>(y1), width, r, g, b);
}

}  // namespace

bool WriteOverlay(const InkImage& img, const PageFinding& page, const GridMetrics& m,
                  const std::vector<CharacterReading>& rows, const std::string& path,
                  std::string* error) {
  PixOwner pix(pixConvert8To32(img.grey.get()));
  if (!pix) {
    *error = path + ": cannot draw the overlay";
    return false;
  }
  const DotFrame& f = page.frame;
  const double ppd = std::hypot(f.xx, f.xy);
  const int thin = std::max(1, static_cast<int>(std::lround(ppd)));
  for (int u = FirstUnit(m); u <= m.rulerTop; ++u) {
    const double X = u * double(m.rowLength) + UnitRuleWidth(u) / 2.0;
    Line(pix.get(), f, X, 0, X, kRuleHeight, thin, 0, 0, 255);
  }
  Line(pix.get(), f, 1, -20, 1, kRuleHeight + 20, 3 * thin, 0, 200, 0);
  BmfOwner font(bmfCreate(nullptr, ppd > 1.5 ? 16 : 8));
  const double pd = m.pointDots;
  for (const CharacterReading& c : rows) {
    const double end = (c.ok ? c.estimate : 0) * m.rowLength;
    const l_uint8 r = 255, g = 0, b = c.ok ? 0 : 255;
    if (c.ok) Line(pix.get(), f, end, c.rowY - 0.85 * pd, end, c.rowY + 0.35 * pd, 2 * thin, r, g, b);
    char text[64];
    if (c.ok)
      std::snprintf(text, sizeof text, "%c %d (%.2f)", c.code, c.widthDots, c.estimate);
    else
      std::snprintf(text, sizeof text, "%c ? not read", c.code);
    double x, y;
    f.ToPixel(c.ok ? end + 6 : 40, c.rowY, &x, &y);
    if (font)
      pixSetTextline(pix.get(), font.get(), text, (l_uint32(r) << 24) | (l_uint32(g) << 16) | (l_uint32(b) << 8),
                     static_cast<int>(x), static_cast<int>(y), nullptr, nullptr);
  }
  // A colour page at the default zlib level costs seconds; a fast level
  // a fraction of that, for a somewhat larger file.
  pixSetZlibCompression(pix.get(), 1);
  l_uint8* data = nullptr;
  size_t size = 0;
  if (pixWriteMemPng(&data, &size, pix.get(), 0.0f) || !data) {
    *error = path + ": cannot encode the overlay";
    return false;
  }
  LeptBytes owner(data);
  return WriteFileAtomically(path, std::string_view(reinterpret_cast<char*>(data), size), error);
}

}  // namespace glyfrule
