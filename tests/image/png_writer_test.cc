// The one PNG writer: what each kind of picture reads back as.
#include "image/png_writer.h"

#include <gtest/gtest.h>

#include "image/png_decode.h"

namespace glyfrule {
namespace {

// Reads with Leptonica directly, so that the tests can look at the depth and the colormap of the
// file. The result is empty when the PNG cannot be read, which callers check first.
PixOwner ReadBack(const std::string& png) {
  return PixOwner(pixReadMemPng(reinterpret_cast<const l_uint8*>(png.data()), png.size()));
}

TEST(EncodePng, GreyPagesReadBackAsWrittenWithTheirResolution) {
  // Odd sizes, so the last word of each row is partly padding.
  PixOwner page(pixCreate(37, 5, 8));
  // The values differ between neighbours both ways, so a shifted row or column shows; the last
  // pixel is (252 + 200) % 256 = 196.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 37; ++x) pixSetPixel(page.get(), x, y, (x * 7 + y * 50) % 256);
  pixSetResolution(page.get(), 600, 600);
  std::string png, error;
  ASSERT_TRUE(EncodePng(page.get(), nullptr, &png, &error)) << error;
  PixOwner grey;
  ASSERT_TRUE(DecodePngGrey(png, 37, 5, &grey, &error)) << error;
  l_int32 same = 0;
  pixEqual(page.get(), grey.get(), &same);
  EXPECT_TRUE(same);
  EXPECT_EQ(pixGetXRes(grey.get()), 600);

  // Leptonica has 1 for black at this depth, while a grey PNG has 0 for black, so a missing
  // inversion would show here. The two marked pixels are opposite corners, the second one in the
  // row's second 32-bit word.
  PixOwner bits(pixCreate(37, 3, 1));
  pixSetPixel(bits.get(), 0, 0, 1);
  pixSetPixel(bits.get(), 36, 2, 1);
  ASSERT_TRUE(EncodePng(bits.get(), nullptr, &png, &error)) << error;
  PixOwner back = ReadBack(png);
  ASSERT_TRUE(back);
  ASSERT_EQ(pixGetDepth(back.get()), 1);
  pixEqual(bits.get(), back.get(), &same);
  EXPECT_TRUE(same) << "ink must stay ink";
}

TEST(EncodePng, PalettePagesKeepTheirIndicesAndColours) {
  PixOwner indices(pixCreate(9, 4, 8));
  // One pixel per column, running down the rows: x = 5 puts index 2 in row 1. All three indices
  // occur, and the other pixels stay 0.
  for (int x = 0; x < 9; ++x) pixSetPixel(indices.get(), x, x % 4, x % 3);
  const PngPalette palette = {{255, 255, 255}, {0, 0, 255}, {255, 0, 255}};
  std::string png, error;
  ASSERT_TRUE(EncodePng(indices.get(), &palette, &png, &error)) << error;
  PixOwner back = ReadBack(png);
  ASSERT_TRUE(back);
  PIXCMAP* cmap = pixGetColormap(back.get());
  ASSERT_NE(cmap, nullptr);
  // Exactly the colours given, not a palette filled up to 256.
  ASSERT_EQ(pixcmapGetCount(cmap), 3);
  for (int i = 0; i < 3; ++i) {
    l_int32 r, g, b;
    pixcmapGetColor(cmap, i, &r, &g, &b);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{palette[i][0], palette[i][1], palette[i][2]}));
  }
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x) {
      l_uint32 a = 0, b = 0;
      pixGetPixel(indices.get(), x, y, &a);
      pixGetPixel(back.get(), x, y, &b);
      EXPECT_EQ(a, b) << x << "," << y;
    }
}

TEST(EncodePng, RefusesWhatItDoesNotWrite) {
  std::string png, error;
  PixOwner colour(pixCreate(4, 4, 32));
  EXPECT_FALSE(EncodePng(colour.get(), nullptr, &png, &error));
  EXPECT_EQ(error, "PNG encoding needs a 1- or 8-bit image");
  PixOwner grey(pixCreate(4, 4, 8));
  // One colour more than an 8-bit index, 0 to 255, can name.
  const PngPalette tooMany(257, {0, 0, 0});
  EXPECT_FALSE(EncodePng(grey.get(), &tooMany, &png, &error));
  EXPECT_EQ(error, "PNG encoding needs an 8-bit image and 1 to 256 colours for a palette");
}

}  // namespace
}  // namespace glyfrule
