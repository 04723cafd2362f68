// Pages between Leptonica and OpenCV: the byte order within a word.
#include "read/pix_mat.h"

#include <gtest/gtest.h>

namespace glyfrule {
namespace {

// Widths that end a row on each place in a word, so a misplaced byte or
// a row padded wrongly shows.
TEST(PixMatTest, CarriesEveryPixelBothWays) {
  for (int width : {1, 4, 5, 6, 7, 13}) {
    SCOPED_TRACE(width);
    const int height = 3;
    PixOwner page(pixCreate(width, height, 8));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixSetPixel(page.get(), x, y, static_cast<l_uint32>(1 + x * 17 + y * 5));
    const cv::Mat mat = GreyToMat(page.get());
    ASSERT_EQ(mat.rows, height);
    ASSERT_EQ(mat.cols, width);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) EXPECT_EQ(mat.at<uchar>(y, x), 1 + x * 17 + y * 5) << x << ", " << y;
    PixOwner back = MatToGrey(mat);
    ASSERT_TRUE(back);
    l_int32 same = 0;
    pixEqual(page.get(), back.get(), &same);
    EXPECT_TRUE(same);
    // A row's padding stays zero, as pixCreate made it.
    if (width % 4) {
      const l_uint32* last = pixGetData(back.get()) + pixGetWpl(back.get()) - 1;
      EXPECT_EQ(*last & (0xffffffffu >> (8 * (width % 4))), 0u);
    }
  }
}

TEST(PixMatTest, RefusesWhatIsNotAGreyPage) {
  PixOwner colour(pixCreate(4, 4, 32));
  EXPECT_TRUE(GreyToMat(colour.get()).empty());
  EXPECT_TRUE(GreyToMat(nullptr).empty());
  EXPECT_FALSE(MatToGrey(cv::Mat(4, 4, CV_8UC3)));
  EXPECT_FALSE(MatToGrey(cv::Mat()));
}

}  // namespace
}  // namespace glyfrule
