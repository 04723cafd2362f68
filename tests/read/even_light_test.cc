// Levelling a scan's paper before any ink is looked for on it.
#include "read/even_light.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "read/ink_image.h"
#include "read/synthetic_sheet.h"
#include "setup/derive_metrics.h"
#include "setup/grid_layout.h"

namespace glyfrule {
namespace {

PixOwner Sheet(int points) {
  JobSettings settings;
  settings.pointSize = static_cast<uint16_t>(points);
  settings.firstPageOnly = true;
  const GridMetrics metrics = DeriveMetrics(settings);
  return test::DrawSheet(metrics, PrintedPages(settings, metrics)[0], 1, test::SyntheticWidths(metrics));
}

/// The grey level of the lightest pixel in the 9 x 9 square about (x, y):
/// the paper there, whatever ink is near.
int PaperAt(PIX* pix, int x, int y) {
  l_uint32 most = 0;
  for (int j = y - 4; j <= y + 4; ++j)
    for (int i = x - 4; i <= x + 4; ++i) {
      l_uint32 v = 0;
      pixGetPixel(pix, i, j, &v);
      most = std::max(most, v);
    }
  return static_cast<int>(most);
}

TEST(LevelPaperTest, KeepsAnEvenlyLitPageAsItWas) {
  for (int points : {10, 72}) {
    PixOwner sheet = Sheet(points);
    PixOwner even = LevelPaper(PixOwner(pixClone(sheet.get())));
    l_int32 same = 0;
    pixEqual(sheet.get(), even.get(), &same);
    EXPECT_TRUE(same) << points << " points";
  }
}

// The paper beside the rules comes to one level over the page, and the
// rules keep their ink where the lamp dims them.
TEST(LevelPaperTest, LevelsAPageTheLampDims) {
  PixOwner sheet = test::Degrade(test::LitUnevenly(Sheet(12).get()).get(), {0.5, 1.0, 1, 6, 75});
  InkImage even;
  std::string error;
  ASSERT_TRUE(MakeInkImage(sheet.get(), &even, &error)) << error;  // levels it
  const int w = even.width, h = even.height;
  int lo = 255, hi = 0, rawLo = 255, rawHi = 0;
  for (int y : {h / 8, h / 2, h * 7 / 8})
    for (int x : {w / 8, w / 2, w * 7 / 8}) {
      const int v = PaperAt(even.grey.get(), x, y), raw = PaperAt(sheet.get(), x, y);
      lo = std::min(lo, v), hi = std::max(hi, v), rawLo = std::min(rawLo, raw), rawHi = std::max(rawHi, raw);
      EXPECT_LT(even.ink[v], 0.05f) << "paper at (" << x << ", " << y << ")";
    }
  EXPECT_GT(rawHi - rawLo, 50);  // the lamp did dim it
  EXPECT_LE(hi - lo, 12);
}

// In place and strip by strip, yet as Leptonica levels the page whole:
// pages whose width and height are no whole number of strips or of the
// map's tiles,
// at 300 and 600 dpi; and a page shared with its caller stays the caller's.
TEST(LevelPaperTest, LevelsInStripsAsThePageWhole) {
  for (int zoom : {1, 2}) {
    JobSettings settings;
    settings.pointSize = 12;
    settings.firstPageOnly = true;
    const GridMetrics metrics = DeriveMetrics(settings);
    PixOwner sheet = test::DrawSheet(metrics, PrintedPages(settings, metrics)[0], zoom,
                                     test::SyntheticWidths(metrics));
    PixOwner lit = test::Degrade(test::LitUnevenly(sheet.get()).get(), {0.5, 1.0, 1, 6, 0});
    for (int cut : {0, 1, 7, 300}) {
      BOX* box = boxCreate(0, 0, pixGetWidth(lit.get()) - cut, pixGetHeight(lit.get()) - cut);
      PixOwner page(pixClipRectangle(lit.get(), box, nullptr));
      boxDestroy(&box);
      const int width = static_cast<int>(pixGetWidth(page.get()));
      // The levelling's own reduction and closing, from its tunables.
      const int reduction = std::clamp(width / 640, 2, 16);
      const int size = 2 * static_cast<int>(width / 16.0 / reduction / 2) + 1;
      PixOwner whole(pixBackgroundNormMorph(page.get(), nullptr, reduction, size, 255));
      PixOwner before(pixCopy(nullptr, page.get()));
      PixOwner strips = LevelPaper(PixOwner(pixClone(page.get())));
      l_int32 same = 0, untouched = 0;
      pixEqual(whole.get(), strips.get(), &same);
      pixEqual(before.get(), page.get(), &untouched);
      EXPECT_TRUE(same) << "zoom " << zoom << ", " << cut << " rows cut";
      EXPECT_TRUE(untouched) << "zoom " << zoom << ", " << cut << " rows cut";
    }
  }
}

}  // namespace
}  // namespace glyfrule
