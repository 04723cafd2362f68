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

}  // namespace
}  // namespace glyfrule
