// The overlay a page's reading is drawn as: its size at every scale, down
// to a pixel; its marks only where the page was registered and only on the
// picture, whatever the frame; a scale out of range refused.
#include "read/overlay.h"

#include <unistd.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "setup/derive_metrics.h"
#include "support/test_files.h"

namespace glyfrule {
namespace {

// A scan of `w` x `h`: paper with black lines every fifth row and column.
InkImage Scan(int w, int h) {
  PixOwner grey(pixCreate(w, h, 8));
  pixSetAll(grey.get());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x % 5 == 0 || y % 5 == 0) pixSetPixel(grey.get(), x, y, 0);
  InkImage img;
  std::string why;
  EXPECT_TRUE(MakeInkImage(std::move(grey), &img, &why)) << why;
  return img;
}

GridMetrics Metrics() {
  JobSettings settings;
  settings.pointSize = 72;
  return DeriveMetrics(settings);
}

// The palette indices above the greys that the overlay at `path` uses.
int MarkPixels(const std::string& path) {
  PixOwner pix(pixRead(path.c_str()));
  EXPECT_TRUE(pix && pixGetColormap(pix.get()));
  if (!pix) return -1;
  int marks = 0;
  for (int y = 0; y < pixGetHeight(pix.get()); ++y)
    for (int x = 0; x < pixGetWidth(pix.get()); ++x) {
      l_uint32 v = 0;
      pixGetPixel(pix.get(), x, y, &v);
      marks += v >= static_cast<l_uint32>(kOverlayGreyLevels);
    }
  return marks;
}

class OverlayTest : public testing::Test {
 protected:
  test::TempDir dir_{"overlay"};
  std::string path_ = dir_.Path("page-1.png");
  std::string error_;
};

TEST_F(OverlayTest, HasTheSizeAskedDownToOnePixel) {
  struct Case {
    int w, h;
    double scale;
    int outW, outH;
  } const cases[] = {
      {64, 48, 1.0, 64, 48}, {64, 48, 0.5, 32, 24}, {65, 47, 0.5, 33, 24},
      {300, 200, 0.1, 30, 20}, {64, 48, 0.01, 1, 1}, {64, 48, 1e-9, 1, 1},
      {8, 197, 0.01, 1, 2},  // found by fuzzing: Leptonica made it 1 x 1
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(WriteOverlay(Scan(c.w, c.h), PageFinding{}, Metrics(), {}, c.scale, path_, &error_))
        << c.scale << ": " << error_;
    PixOwner back(pixRead(path_.c_str()));
    ASSERT_TRUE(back) << c.scale;
    EXPECT_EQ(pixGetWidth(back.get()), c.outW) << c.w << " x " << c.h << " at " << c.scale;
    EXPECT_EQ(pixGetHeight(back.get()), c.outH) << c.w << " x " << c.h << " at " << c.scale;
  }
}

TEST_F(OverlayTest, RefusesAScaleOutOfRangeAndWritesNothing) {
  for (const double scale : {0.0, -0.5, 1.5, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(WriteOverlay(Scan(64, 48), PageFinding{}, Metrics(), {}, scale, path_, &error_));
    EXPECT_EQ(error_, path_ + ": the overlay's scale must lie above 0 and at most 1") << scale;
    EXPECT_NE(access(path_.c_str(), F_OK), 0) << scale;
  }
}

TEST_F(OverlayTest, DrawsMarksOnlyByARegisteredPagesFrameAndOnThePicture) {
  CharacterReading read, unread;
  read.code = 'A', read.ok = true, read.widthDots = 20, read.estimate = 20.1, read.rowY = 100;
  unread.code = 'B', unread.rowY = 200, unread.reason = "no ink";
  const std::vector<CharacterReading> rows = {read, unread};
  const double nan = std::nan(""), huge = 1e300;
  struct Case {
    const char* name;
    bool registered;
    DotFrame frame;
    bool marks;
  } const cases[] = {
      {"registered, 1 pixel a dot", true, DotFrame{}, true},
      {"not registered: no frame to draw by", false, DotFrame{}, false},
      {"a frame far off the picture", true, DotFrame{1e9, 1e9, 1, 0, 0, 1}, false},
      {"a frame of huge dots", true, DotFrame{0, 0, huge, 0, 0, huge}, false},
      {"a frame of no number", true, DotFrame{nan, nan, nan, nan, nan, nan}, false},
  };
  for (const Case& c : cases) {
    PageFinding page;
    page.registered = c.registered;
    page.frame = c.frame;
    ASSERT_TRUE(WriteOverlay(Scan(400, 300), page, Metrics(), rows, 1.0, path_, &error_)) << c.name << ": " << error_;
    EXPECT_EQ(MarkPixels(path_) > 0, c.marks) << c.name;
  }
}

// Leptonica's bitmap font holds printable ASCII only: a label of any other
// byte is written with '?' in its place, never read past the font's table.
TEST_F(OverlayTest, LabelsARowOfAnyCodeWithinTheFont) {
  std::vector<CharacterReading> rows;
  for (int code : {0, 10, 127, 200, 255}) {
    CharacterReading c;
    c.code = static_cast<uint8_t>(code), c.rowY = 40.0 * rows.size() + 40, c.reason = "no ink";
    rows.push_back(c);
  }
  PageFinding page;
  page.registered = true;
  ASSERT_TRUE(WriteOverlay(Scan(400, 300), page, Metrics(), rows, 1.0, path_, &error_)) << error_;
  EXPECT_GT(MarkPixels(path_), 0);
}

}  // namespace
}  // namespace glyfrule
