#include "render/page_raster.h"

#include <gtest/gtest.h>

namespace glyfrule {
namespace {

int Grey(PIX* pix, int x, int y) {
  l_uint32 v = 0;
  pixGetPixel(pix, x, y, &v);
  return static_cast<int>(v);
}

TEST(PageRasterTest, LogicalPageClipsFills) {
  const PageGeometry letter = GeometryOf(Paper::kLetter);
  PixOwner pix = NewPagePix(letter, 300);
  ASSERT_TRUE(pix);
  EXPECT_EQ(pixGetWidth(pix.get()), 2550);
  EXPECT_EQ(pixGetHeight(pix.get()), 3300);
  EXPECT_EQ(pixGetXRes(pix.get()), 300);
  const PixelBox clip = LogicalPageBox(letter, 300);
  EXPECT_EQ(clip.x0, 75);
  EXPECT_EQ(clip.x1, 2475);
  // A rule 6 wide at x = 2398 (PCL) keeps its first two columns only.
  FillPixels(pix.get(), PixelBox{2473, 150, 2479, 3050}, clip, 0);
  EXPECT_EQ(Grey(pix.get(), 2473, 200), 0);
  EXPECT_EQ(Grey(pix.get(), 2474, 200), 0);
  EXPECT_EQ(Grey(pix.get(), 2475, 200), 255);
  EXPECT_EQ(Grey(pix.get(), 2473, 149), 255);
  EXPECT_EQ(Grey(pix.get(), 2473, 3050), 255);
  // Grey never lightens what is darker; white erases.
  FillPixels(pix.get(), PixelBox{2470, 100, 2475, 300}, clip, 128);
  EXPECT_EQ(Grey(pix.get(), 2473, 200), 0);
  EXPECT_EQ(Grey(pix.get(), 2470, 200), 128);
  FillPixels(pix.get(), PixelBox{2470, 100, 2475, 300}, clip, 255);
  EXPECT_EQ(Grey(pix.get(), 2473, 200), 255);
  // Nothing to the left of the logical page either.
  FillPixels(pix.get(), PixelBox{0, 0, 80, 10}, clip, 0);
  EXPECT_EQ(Grey(pix.get(), 74, 5), 255);
  EXPECT_EQ(Grey(pix.get(), 75, 5), 0);
}

TEST(PageRasterTest, CoverageDarkensAndClips) {
  const PageGeometry letter = GeometryOf(Paper::kLetter);
  PixOwner pix = NewPagePix(letter, 600);
  ASSERT_TRUE(pix);
  EXPECT_EQ(pixGetWidth(pix.get()), 5100);
  const PixelBox clip = LogicalPageBox(letter, 600);
  GlyphBitmap g;
  g.left = 1;
  g.top = 2;
  g.width = 2;
  g.rows = 2;
  g.coverage = {255, 128, 0, 64};
  DrawCoverage(pix.get(), g, 200, 100, clip);
  EXPECT_EQ(Grey(pix.get(), 201, 98), 0);
  EXPECT_EQ(Grey(pix.get(), 202, 98), 127);
  EXPECT_EQ(Grey(pix.get(), 201, 99), 255);
  EXPECT_EQ(Grey(pix.get(), 202, 99), 191);
  EXPECT_EQ(Grey(pix.get(), 200, 98), 255);
  // Half of it beyond the left edge of the logical page (x 150 at 600 dpi).
  DrawCoverage(pix.get(), g, 148, 100, clip);
  EXPECT_EQ(Grey(pix.get(), 149, 98), 255);
  EXPECT_EQ(Grey(pix.get(), 150, 98), 127);
}

}  // namespace
}  // namespace glyfrule
