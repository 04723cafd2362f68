// The sheet the page-stage fuzz targets start from, and the marks their
// inputs put on it: one drawing and one edit, so that fuzz_page and
// fuzz_band read their seeds alike.
#ifndef GLYFRULE_TESTS_FUZZ_FUZZ_SHEET_H_
#define GLYFRULE_TESTS_FUZZ_FUZZ_SHEET_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include <leptonica/allheaders.h>

#include "fuzz/fuzz_check.h"
#include "read/dot_frame.h"
#include "read/synthetic_sheet.h"
#include "setup/grid_layout.h"

namespace glyfrule::fuzz {

/// Advances varied from code to code between half of `most` dots and
/// `most`, never under 3 dots: a row's copies stay where the target crops.
inline std::map<int, int> VariedWidths(double most) {
  std::map<int, int> w;
  for (int c = kFirstCode; c <= kLastCode; ++c)
    w[c] = std::max(3, static_cast<int>(most * (0.5 + 0.5 * ((c * 37) % 29) / 29.0)));
  return w;
}

/// Page `page` of the job drawn at one pixel per dot with advances
/// `widths`, its label line written in Leptonica's font of `fontSize`
/// over the box DrawSheet leaves for it; the label's text goes to
/// `*labelText`.
inline PixOwner DrawLabelledSheet(const JobSettings& settings, const GridMetrics& m, const PageRange& page,
                                  const std::map<int, int>& widths, int fontSize, std::string* labelText) {
  PixOwner whole = test::DrawSheet(m, page, 1, widths);
  BOX* blank = boxCreate(0, test::kSheetOriginY + kLabelLineY - 40, 1600, 50);
  pixSetInRectArbitrary(whole.get(), blank, 255);
  boxDestroy(&blank);
  L_BMF* font = bmfCreate(nullptr, fontSize);
  *labelText = LabelLineText(settings, m, 1);
  pixSetTextline(whole.get(), font, labelText->c_str(), 0, test::kSheetOriginX, test::kSheetOriginY + kLabelLineY,
                 nullptr, nullptr);
  bmfDestroy(&font);
  return whole;
}

/// The rectangle of `pix` at (x, y), `w` by `h` pixels, as a new image.
inline PixOwner Clip(PIX* pix, int x, int y, int w, int h) {
  BOX* box = boxCreate(x, y, w, h);
  PixOwner out(pixClipRectangle(pix, box, nullptr));
  boxDestroy(&box);
  CHECK(out != nullptr);
  return out;
}

/// The frame DrawSheet draws with at one pixel per dot, moved to a piece
/// cut at pixel (x, y) of the sheet.
inline DotFrame DrawnFrame(int x, int y) {
  DotFrame f;
  f.ox = test::kSheetOriginX - x;
  f.oy = test::kSheetOriginY - y;
  return f;
}

inline int Uint16At(const uint8_t* p) { return p[0] | (p[1] << 8); }

/// One edit of seven input bytes put on `pix`: kind (an ink blot, an
/// erasure, a grey smudge), x and y as 16-bit little-endian pixels, width
/// in `stepPx` steps up to `widthSteps` of them, height up to 32 steps,
/// grey level.
inline void ApplyEdit(PIX* pix, const uint8_t* e, int stepPx, int widthSteps) {
  const int w = pixGetWidth(pix), h = pixGetHeight(pix);
  BOX* box = boxCreate(Uint16At(e + 1) % w, Uint16At(e + 3) % h, (e[5] % widthSteps + 1) * stepPx,
                       (e[6] % 32 + 1) * stepPx);
  switch (e[0] % 3) {
    case 0: pixSetInRectArbitrary(pix, box, 0); break;      // an ink blot
    case 1: pixSetInRectArbitrary(pix, box, 255); break;    // an erasure
    default: pixSetInRectArbitrary(pix, box, e[5]); break;  // a grey smudge
  }
  boxDestroy(&box);
}

/// The first `most` edits of `data` put on `pix`, as ApplyEdit does.
inline void ApplyEdits(PIX* pix, const uint8_t* data, std::size_t size, std::size_t most, int stepPx,
                       int widthSteps) {
  for (std::size_t i = 0; i < most && size >= 7; ++i, data += 7, size -= 7) ApplyEdit(pix, data, stepPx, widthSteps);
}

}  // namespace glyfrule::fuzz

#endif  // GLYFRULE_TESTS_FUZZ_FUZZ_SHEET_H_
