// The overlay: a page's scan, scaled and in greys, with what the reader
// found drawn on it: the rules, the ruler's edge, every row's end and
// reading, and the fit.
#include "read/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "files/atomic_file.h"
#include "image/png_writer.h"
#include "read/sheet_model.h"

namespace glyfrule {

namespace {

// Palette indices after the greys.
enum Colour : int {
  kBlue = kOverlayGreyLevels,
  kGreen,
  kRed,
  kMagenta
};

PngPalette OverlayPalette() {
  PngPalette palette;
  for (int i = 0; i < kOverlayGreyLevels; ++i) {
    const auto v = static_cast<uint8_t>(i * 255 / (kOverlayGreyLevels - 1));
    palette.push_back({v, v, v});
  }
  palette.push_back({0, 0, 255});
  palette.push_back({0, 200, 0});
  palette.push_back({255, 0, 0});
  palette.push_back({255, 0, 255});
  return palette;
}

// The scan, scaled, in palette indices of its ink: the paper with its
// noise all white, solid ink black. Noise kept as grey levels would cost
// more than the rest of the picture.
PixOwner GreyIndices(const InkImage& img, double scale) {
  PIX* grey = img.grey.get();
  const int w = OverlaySide(img.width, scale), h = OverlaySide(img.height, scale);
  PixOwner out(scale == 1.0 ? pixCopy(nullptr, grey) : pixScaleToSize(grey, w, h));
  if (out && (pixGetWidth(out.get()) != w || pixGetHeight(out.get()) != h)) {
    // Leptonica's scalers miss a side of a pixel or two now and then (4 x
    // 197 at 0.01 came out 1 x 1): the overlay keeps its size, the scan cut
    // or padded with paper by that much.
    PixOwner exact(pixCreate(w, h, 8));
    if (exact) {
      pixSetAll(exact.get());
      pixRasterop(exact.get(), 0, 0, w, h, PIX_SRC, out.get(), 0, 0);
    }
    out = std::move(exact);
  }
  NUMA* levels = numaCreate(256);
  if (!out || !levels) {
    numaDestroy(&levels);
    return nullptr;
  }
  for (int v = 0; v < 256; ++v)
    numaAddNumber(levels, std::lround((1 - img.ink[v]) * (kOverlayGreyLevels - 1)));
  const bool ok = pixTRCMap(out.get(), nullptr, levels) == 0;
  numaDestroy(&levels);
  if (!ok) return nullptr;
  return out;
}

// True when pixel position (x, y) lies on the picture `pix` or within its
// own size of it: a line between two such points is a few picture sides
// long at most, and each coordinate fits an int.
bool NearPicture(PIX* pix, double x, double y) {
  const double w = pixGetWidth(pix), h = pixGetHeight(pix);
  return x >= -w && x <= 2 * w && y >= -h && y <= 2 * h;
}

// Dots between the label line and each line of notes on the fit below it.
constexpr double kFitNoteDots = 45;
// A row's end mark reaches from about a capital's height above the
// baseline to a descender's below it, in the row's point sizes (dots).
constexpr double kEndMarkAbove = 0.85;
constexpr double kEndMarkBelow = 0.35;
constexpr double kReadingGapDots = 6;  // between a row's end mark and its reading
constexpr double kUnreadNoteX = 40;    // dots: where "not read" stands, clear of the ruler's edge
constexpr double kEdgeOverhangDots = 20;  // the edge's mark runs past the rules' ends by this, to stand out
// Leptonica's bitmap font, in its point sizes: the larger where the
// overlay has pixels enough for it.
constexpr int kLargeFontSize = 16;
constexpr int kSmallFontSize = 8;
constexpr double kLargeFontPixelsPerDot = 1.5;

// Marks go straight into the index picture: on an 8-bit picture without
// a colormap Leptonica's "arbitrary colour" lines set the mean of the
// three components, and text its value, so an index passed as all three
// is that index.
struct Painter {
  PIX* indices;
  DotFrame frame;  ///< sheet dots to the overlay's pixels
  L_BMF* font;

  void Line(double X0, double Y0, double X1, double Y1, int width, Colour colour) {
    double x0, y0, x1, y1;
    frame.ToPixel(X0, Y0, &x0, &y0);
    frame.ToPixel(X1, Y1, &x1, &y1);
    if (!NearPicture(indices, x0, y0) || !NearPicture(indices, x1, y1)) return;
    const auto c = static_cast<l_uint8>(colour);
    pixRenderLineArb(indices, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                     static_cast<int>(y1), width, c, c, c);
  }
  void Text(std::string text, double X, double Y, Colour colour) {
    if (!font) return;
    double x, y;
    frame.ToPixel(X, Y, &x, &y);
    if (!NearPicture(indices, x, y)) return;
    // Leptonica's bitmap font holds printable ASCII only, and reads past
    // its table for any other byte.
    for (char& ch : text)
      if (ch < ' ' || ch > '~') ch = '?';
    pixSetTextline(indices, font, text.c_str(), static_cast<l_uint32>(colour), static_cast<int>(x),
                   static_cast<int>(y), nullptr, nullptr);
  }
};


// The marks of a registered page, drawn by `frame` (sheet dots to the
// scan's pixels) onto `indices`, the scan scaled by `scale`.
void DrawMarks(PIX* indices, const PageFinding& page, const GridMetrics& m,
               const std::vector<CharacterReading>& rows, double scale) {
  DotFrame f = page.frame;
  for (double* v : {&f.ox, &f.oy, &f.xx, &f.xy, &f.yx, &f.yy}) *v *= scale;
  const double ppd = std::hypot(f.xx, f.xy);
  // Not a number (a frame of no size or none) compares false: thin lines.
  const int thin = ppd >= 1 ? static_cast<int>(std::lround(std::min(ppd, double(kMaxOverlayMarkWidth)))) : 1;
  BmfOwner font(bmfCreate(nullptr, ppd > kLargeFontPixelsPerDot ? kLargeFontSize : kSmallFontSize));
  Painter p{indices, f, font.get()};

  for (int u = FirstUnit(m); u <= m.rulerTop; ++u) {
    const double X = u * double(m.rowLength) + UnitRuleWidth(u) / 2.0;
    p.Line(X, 0, X, kRuleHeight, thin, kBlue);
  }
  p.Line(1, -kEdgeOverhangDots, 1, kRuleHeight + kEdgeOverhangDots, 3 * thin, kGreen);
  const double pd = m.pointDots;
  for (const CharacterReading& c : rows) {
    char text[64];
    if (c.ok) {
      const double end = c.estimate * m.rowLength;
      p.Line(end, c.rowY - kEndMarkAbove * pd, end, c.rowY + kEndMarkBelow * pd, 2 * thin, kRed);
      std::snprintf(text, sizeof text, "%c %d (%.2f)", c.code, c.widthDots, c.estimate);
      p.Text(text, end + kReadingGapDots, c.rowY, kRed);
    } else {
      std::snprintf(text, sizeof text, "%c ? not read", c.code);
      p.Text(text, kUnreadNoteX, c.rowY, kMagenta);
    }
  }
  // The fit itself, under the label line, where the page has paper left.
  char text[200];
  std::snprintf(text, sizeof text, "affine fit: residual %.2f dots, %d of %d rules", page.fit.residualDots,
                page.fit.rulesMatched, page.fit.rulesExpected);
  p.Text(text, 0, kLabelLineY + kFitNoteDots, kGreen);
  if (const Flattening& fl = page.flattening; fl.applied) {
    std::snprintf(text, sizeof text,
                  "a photo brought flat: %d rules fit keystone %.1f%%, lens k1 %.4f to %.2f dots; %.4f px a dot",
                  fl.rules, 100 * fl.keystone, fl.k1, fl.residualDots, fl.pixelsPerDot);
    p.Text(text, 0, kLabelLineY + 2 * kFitNoteDots, kGreen);
  }
}

}  // namespace

int OverlaySide(int side, double scale) {
  return std::max(1, static_cast<int>(std::lround(side * scale)));
}

bool WriteOverlay(const InkImage& img, const PageFinding& page, const GridMetrics& m,
                  const std::vector<CharacterReading>& rows, double scale,
                  const std::string& path, std::string* error) {
  if (!(scale > 0 && scale <= 1)) {
    *error = path + ": the overlay's scale must lie above 0 and at most 1";
    return false;
  }
  PixOwner indices = GreyIndices(img, scale);
  if (!indices) {
    *error = path + ": cannot draw the overlay (out of memory)";
    return false;
  }
  if (page.registered) DrawMarks(indices.get(), page, m, rows, scale);
  const PngPalette palette = OverlayPalette();
  std::string png;
  if (!EncodePng(indices.get(), &palette, &png, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return WriteFileAtomically(path, png, error);
}

}  // namespace glyfrule
