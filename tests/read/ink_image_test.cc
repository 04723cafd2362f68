// Sampling a page's ink along a line, as the rows stage does a band at a time.
#include "read/ink_image.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace glyfrule {
namespace {

/// A small page of every grey level, so that each sample blends four
/// different inks, with bare paper right of x = 44.
InkImage GreyRamp() {
  PixOwner pix(pixCreate(61, 37, 8));
  for (int y = 0; y < 37; ++y)
    for (int x = 0; x < 61; ++x) pixSetPixel(pix.get(), x, y, x > 44 ? 255 : (x * 7 + y * 13) % 256);
  InkImage img;
  std::string error;
  EXPECT_TRUE(MakeInkImage(pix.get(), &img, &error)) << error;
  return img;
}

/// Each line a band's sampler may take: turned either way, scaled, and
/// running off every edge, or starting off it.
struct Line {
  const char* name;
  double x, y, dx, dy;
  int count;
};

/// Paper 200 wide with specks of ink here and there, the last pixel of a
/// run of 16 among them: where SampleAlong passes over runs of paper.
InkImage SpeckledPaper() {
  PixOwner pix(pixCreate(200, 40, 8));
  pixSetAllArbitrary(pix.get(), 240);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      if ((x * 31 + y * 17) % 97 == 0 || (x % 16 == 15 && y % 9 == 4)) pixSetPixel(pix.get(), x, y, (x * 3 + y) % 120);
  InkImage img;
  std::string error;
  EXPECT_TRUE(MakeInkImage(pix.get(), &img, &error)) << error;
  return img;
}

TEST(SampleAlongTest, GivesSampleToTheBitAndDropsWhatLiesOffThePage) {
  for (const InkImage& img : {GreyRamp(), SpeckledPaper()}) {
    const Line lines[] = {
        {"across the specks", 0.2, 4.6, 1.0, 0.03, 200},
        {"two pixels a dot across them", 0.7, 30.1, 2.0002, -0.041, 100},
        {"along a row", 0.3, 5.7, 1.0, 0.0, 70},
        {"two pixels a dot, turned down", -3.1, 2.2, 2.0003, 0.035, 40},
        {"turned up, off the top", 1.6, 3.4, 1.9, -0.4, 40},
        {"off the left, shrunk", 30.0, 20.5, -0.91, 0.01, 50},
        {"down a column, off the foot", 12.25, 0.0, 0.02, 1.1, 45},
        {"on the last pixels' centres", 60.5, 36.5, -1.0, -1.0, 3},
        {"not a number", NAN, 4.0, 1.0, 0.0, 5},
    };
    for (const Line& l : lines) {
      SCOPED_TRACE(l.name);
      // Every third column left out beforehand: those stay as they were.
      std::vector<unsigned char> keep(l.count, 1);
      for (int i = 0; i < l.count; i += 3) keep[i] = 0;
      std::vector<float> out(l.count, -7.f);
      img.SampleAlong(l.x, l.y, l.dx, l.dy, l.count, keep.data(), out.data());
      double x = l.x, y = l.y;
      for (int i = 0; i < l.count; ++i, x += l.dx, y += l.dy) {
        bool inside = true;
        const float want = img.Sample(x, y, &inside);
        if (i % 3 == 0) {
          EXPECT_EQ(keep[i], 0) << i;
          EXPECT_EQ(out[i], -7.f) << i;
        } else if (!inside) {
          EXPECT_EQ(keep[i], 0) << i;
          EXPECT_EQ(out[i], -7.f) << i;
        } else {
          EXPECT_EQ(keep[i], 1) << i;
          EXPECT_EQ(std::memcmp(&out[i], &want, sizeof want), 0) << i << ": " << out[i] << " for " << want;
        }
      }
    }
  }
}

TEST(RowInkTest, GivesEachPixelsInkWhereverTheRunStartsAndEnds) {
  const InkImage img = GreyRamp();
  // Runs that start and end inside a word, on a word's edge, span one
  // word or none, and reach the row's last pixel (61 wide: a part word).
  const int runs[][2] = {{0, 61}, {1, 60}, {3, 5}, {4, 8}, {5, 6}, {7, 7}, {57, 61}, {2, 3}};
  for (const auto& r : runs) {
    for (int y : {0, 17, 36}) {
      std::vector<float> out(r[1] - r[0] + 1, -7.f);
      img.RowInk(y, r[0], r[1], out.data());
      for (int x = r[0]; x < r[1]; ++x) EXPECT_EQ(out[x - r[0]], img.At(x, y)) << x << ", " << y;
      EXPECT_EQ(out.back(), -7.f) << "past the run from " << r[0] << " to " << r[1];
    }
  }
}

/// Paper 160 wide with one inked pixel in each 16-pixel run of row 1, at
/// each place a run can hold it, and a light grey just above the paper's
/// noise (ink, if barely) at the foot of row 2's runs.
TEST(RowInkTest, TellsARunOfPaperFromOneThatHoldsASinglePixelOfInk) {
  PixOwner pix(pixCreate(160, 4, 8));
  pixSetAllArbitrary(pix.get(), 250);
  pixSetPixel(pix.get(), 0, 0, 0);  // the page's ink and paper levels
  pixSetPixel(pix.get(), 1, 0, 0);
  for (int run = 0; run < 10; ++run) pixSetPixel(pix.get(), 16 * run + (run * 7) % 16, 1, 10);
  InkImage img;
  std::string error;
  ASSERT_TRUE(MakeInkImage(pix.get(), &img, &error)) << error;
  ASSERT_GT(img.paperFrom(), 10);
  ASSERT_LE(img.paperFrom(), 250);
  for (int x = 15; x < 160; x += 16) pixSetPixel(img.grey.get(), x, 2, img.paperFrom() - 1);
  ASSERT_GT(img.At(15, 2), 0.f);
  for (int y : {1, 2, 3}) {
    for (const auto& r : {std::pair{0, 160}, {3, 157}, {16, 32}, {17, 49}, {0, 15}, {100, 160}}) {
      std::vector<float> out(r.second - r.first, -7.f);
      img.RowInk(y, r.first, r.second, out.data());
      for (int x = r.first; x < r.second; ++x)
        EXPECT_EQ(std::memcmp(&out[x - r.first], &img.ink[GET_DATA_BYTE(img.Line(y), x)], sizeof(float)), 0)
            << x << ", " << y << " in " << r.first << " to " << r.second;
    }
  }
}

}  // namespace
}  // namespace glyfrule
