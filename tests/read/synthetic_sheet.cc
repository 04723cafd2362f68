/*
 * Draws a ruled sheet of box glyphs as ink on white, then wears it down the way lamp, bed and
 * scanner would. Drawing works in dots from the grid's origin, and zoom is applied only when a box
 * reaches the 1-bit page, which turns grey at the end. The widths map ties drawing to measurement:
 * a row's copies step by its code's width, so the row's end falls on the ruler mark of that unit.
 * The lighting and degrading steps take a grey page and return a new image, so one drawn sheet can
 * serve several variants.
 */
#include "read/synthetic_sheet.h"

#include <algorithm>
#include <cmath>

namespace glyfrule::test {

namespace {

constexpr int kOriginX = kSheetOriginX, kOriginY = kSheetOriginY, kLogicalWidth = 2400;

void Box(PIX* pix, int zoom, int x, int y, int w, int h) {
  // Cuts at the logical page's right edge: x = 2398 with w = 6 keeps 2 dots. Negative x and y pass
  // through, since overhanging glyphs and the caption above the grid need them.
  if (x >= kLogicalWidth) return;
  if (x + w > kLogicalWidth) w = kLogicalWidth - x;
  if (w <= 0 || h <= 0) return;
  pixRasterop(pix, (kOriginX + x) * zoom, (kOriginY + y) * zoom, w * zoom, h * zoom, PIX_SET,
              nullptr, 0, 0);
}

/// Draws one copy of `code` with its left edge of advance at x.
void Glyph(PIX* pix, int zoom, int code, int x, int baseline, int advance, int pd) {
  const int cap = std::max(3, pd * 7 / 10);
  if (code == ' ') return;
  if (code == '_') {
    Box(pix, zoom, x, baseline + pd / 10, advance, std::max(1, pd / 20));
    return;
  }
  if (code == '!') {
    const int stem = std::max(1, pd / 10);
    Box(pix, zoom, x + advance / 2 - stem / 2, baseline - cap, stem, cap * 3 / 4);
    Box(pix, zoom, x + advance / 2 - stem / 2, baseline - stem, stem, stem);
    return;
  }
  // Bearings follow from the code alone. 'A' (65) gets lsb 3 and rsb 1, so an advance of 20 leaves
  // 16 of ink; codes divisible by 3 start one dot left of their cell. On very narrow advances ink
  // can be zero or negative, and Box then drops the foot.
  const int lsb = code % 3 == 0 ? -1 : 1 + code % 3;
  const int rsb = code % 4;
  const int stem = std::max(1, advance / 5);
  const int ink = advance - lsb - rsb;
  Box(pix, zoom, x + lsb, baseline - cap, stem, cap);
  Box(pix, zoom, x + lsb, baseline - std::max(1, pd / 12), ink, std::max(1, pd / 12));
  if (code % 2) Box(pix, zoom, x + lsb + ink - stem, baseline - cap / 2, stem, cap / 2);
}

}  // namespace

std::map<int, int> SyntheticWidths(const GridMetrics& m) {
  std::map<int, int> w;
  // Multiplying by 37 modulo 29 scatters the widths over 0.25 to about 0.78 of pointDots, so
  // neighbouring codes differ. For 'A', 65 * 37 % 29 = 27, which at 40 dots gives 30.
  for (int c = kFirstCode; c <= kLastCode; ++c)
    w[c] = std::max(3, static_cast<int>(m.pointDots * (0.25 + 0.55 * ((c * 37) % 29) / 29.0)));
  return w;
}

PixOwner DrawSheet(const GridMetrics& m, const PageRange& page, int zoom,
                   const std::map<int, int>& widths) {
  PixOwner pix(pixCreate(2550 * zoom, 3300 * zoom, 1));
  Box(pix.get(), zoom, 0, 0, kLeftEdgeWidth, kRuleHeight);
  for (int u = FirstUnit(m); u <= m.rulerTop; ++u) {
    Box(pix.get(), zoom, u * m.rowLength, 0, UnitRuleWidth(u), kRuleHeight);
    if (u % 5 == 0) Box(pix.get(), zoom, u * m.rowLength + 1, -28, 14, 26);  // its number
  }
  Box(pix.get(), zoom, 14, -28, 60, 26);  // the caption
  int k = 1;
  for (int c = page.firstChar; c <= page.lastChar; ++c, ++k) {
    const int y = RowY(m, k), w = widths.at(c);
    for (int i = 0; i < m.rowLength; ++i) Glyph(pix.get(), zoom, c, i * w, y, w, m.pointDots);
    // Spaces leave no ink, so a '!' marks where their row ends. A page holding the space therefore
    // needs a width for '!' too, as at() throws on a missing code.
    if (c == ' ') Glyph(pix.get(), zoom, '!', m.rowLength * w, y, widths.at('!'), m.pointDots);
  }
  Box(pix.get(), zoom, 0, kLabelLineY - 30, 1500, 30);
  PixOwner grey(pixConvert1To8(nullptr, pix.get(), 255, 0));
  return grey;
}

namespace {

/// `pix` (8 bpp) turned by `degrees` about its centre and laid on `s`.
PixOwner TurnOnSurround(PIX* pix, double degrees, const Surround& s) {
  const int w = static_cast<int>(pixGetWidth(pix)), h = static_cast<int>(pixGetHeight(pix));
  const double a = degrees * M_PI / 180, c = std::cos(a), sn = std::sin(a);
  // Room to turn in; how much of each pixel the turned paper covers comes
  // from its distance to the paper's edges, found by turning back.
  const int room = static_cast<int>(std::ceil(std::abs(sn) * std::max(w, h))) + 2;
  PixOwner page(pixAddBorder(pix, room, 255));
  PixOwner turned(pixRotate(page.get(), static_cast<float>(a), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
  const int outW = w + s.bands[1] + s.bands[3], outH = h + s.bands[0] + s.bands[2];
  PixOwner out(pixCreate(outW, outH, 8));
  const l_uint32* from = pixGetData(turned.get());
  const int fromWpl = pixGetWpl(turned.get()), fromW = w + 2 * room, fromH = h + 2 * room;
  l_uint32* to = pixGetData(out.get());
  const int toWpl = pixGetWpl(out.get());
  const double cx = s.bands[3] + w / 2.0, cy = s.bands[0] + h / 2.0;
  for (int y = 0; y < outH; ++y) {
    l_uint32* line = to + static_cast<size_t>(y) * toWpl;
    const int py = y - s.bands[0] + room;
    for (int x = 0; x < outW; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double u = dx * c + dy * sn + w / 2.0, v = -dx * sn + dy * c + h / 2.0;
      // u and v are the pixel's centre in the unturned paper's coordinates. The nearest edge
      // decides the share of paper: at u = 0.25, cover is 0.75, and white over a back of 55 gives
      // 205.
      const double cover = std::clamp(std::min({u, w - u, v, h - v}) + 0.5, 0.0, 1.0);
      const int px = x - s.bands[3] + room;
      double paper = 255;
      if (cover > 0 && px >= 0 && py >= 0 && px < fromW && py < fromH)
        paper = GET_DATA_BYTE(from + static_cast<size_t>(py) * fromWpl, px);
      double back = s.grey;
      if (s.grainPixels > 0 && cover < 1) back += kGrainSwing * std::sin(2 * M_PI * (x + 0.3 * y) / s.grainPixels);
      const double level = cover * paper + (1 - cover) * back;
      SET_DATA_BYTE(line, x, static_cast<l_uint32>(std::clamp(std::lround(level), 0L, 255L)));
    }
  }
  return out;
}

}  // namespace

PixOwner Degrade(PIX* pix, const Degradation& d) {
  PixOwner out(pixCopy(nullptr, pix));
  if (d.surround.shown())
    out = TurnOnSurround(out.get(), d.degrees, d.surround);
  else if (d.degrees != 0)
    out.reset(pixRotate(out.get(), static_cast<float>(d.degrees * M_PI / 180), L_ROTATE_AREA_MAP,
                        L_BRING_IN_WHITE, 0, 0));
  // The two factors are tested together below, so a stretch down the page alone still resamples.
  const double sy = d.scaleY > 0 ? d.scaleY : d.scale;
  if (d.scale != 1 || sy != 1) out.reset(pixScale(out.get(), static_cast<float>(d.scale), static_cast<float>(sy)));
  if (d.blur > 0) out.reset(pixBlockconv(out.get(), d.blur, d.blur));
  if (d.noise > 0) out.reset(pixAddGaussianNoise(out.get(), static_cast<float>(d.noise)));
  if (d.jpegQuality > 0) {
    l_uint8* data = nullptr;
    size_t size = 0;
    if (pixWriteMemJpeg(&data, &size, out.get(), d.jpegQuality, 0) == 0) {
      // Leptonica allocated the JPEG buffer; the owner frees it once the image has been read back.
      // If encoding fails, the uncompressed image is kept.
      LeptBytes owner(data);
      out.reset(pixReadMemJpeg(data, size, 0, 1, nullptr, 0));
    }
  }
  return out;
}

PixOwner LitUnevenly(PIX* pix) {
  static constexpr l_uint32 kCells[3][3] = {{255, 255, 255}, {255, 255, 255}, {175, 175, 175}};
  PixOwner cells(pixCreate(3, 3, 8));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) pixSetPixel(cells.get(), x, y, kCells[y][x]);
  const int w = static_cast<int>(pixGetWidth(pix)), h = static_cast<int>(pixGetHeight(pix));
  PixOwner smooth(pixScaleGeneral(cells.get(), w / 3.0f, h / 3.0f, 0, 0));
  // Scaling by thirds can round to a size slightly off the page's, so the field is fitted to
  // exactly w by h before the two are multiplied pixel by pixel.
  PixOwner field(pixResizeToMatch(smooth.get(), nullptr, w, h));
  // Dividing by 255 makes a field value of 255 leave the pixel as it is, while 175 takes white
  // paper down to 175.
  return PixOwner(pixMultiplyGray(pix, field.get(), 1.0f / 255));
}

}  // namespace glyfrule::test
