/*
 * Checks the scan simulator on three tiny synthetic pages, from the list of files it returns down
 * to sizes, formats and bytes. The fixture draws the pages into a new temporary folder before each
 * test, and each scan goes to a subfolder the test names, so runs to be compared do not overwrite
 * each other. A page is known by the height of its dark bar, 10, 20 or 30 rows, which can be
 * measured again in the scan. Seeds are fixed, so a failure repeats.
 */
#include "read_accuracy/scan_fault.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

#include "image/pix_owner.h"

namespace glyfrule::bench {
namespace {

// A small printed page: white, with a dark bar whose height tells the
// pages apart.
constexpr int kWidth = 255, kHeight = 330;  // a Letter page at 30 dpi

class ScanFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/scan_fault_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    for (int p = 1; p <= 3; ++p) {
      PixOwner page(pixCreate(kWidth, kHeight, 8));
      // pixCreate zeroes the pixels, which is black at 8 bits, so the paper has to be painted
      // first.
      pixSetAllArbitrary(page.get(), 255);
      // Clears columns 20 to 119 to black, from row 20 down; page 3's bar ends at row 49.
      pixRasterop(page.get(), 20, 20, 100, 10 * p, PIX_CLR, nullptr, 0, 0);
      pages_.push_back(dir_ + "/page-" + std::to_string(p) + ".png");
      ASSERT_EQ(pixWrite(pages_.back().c_str(), page.get(), IFF_PNG), 0);
    }
  }
  // Scans live in subfolders of `dir_`, so they go with the pages.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Scans all three pages at their printed 30 dpi. A failure is recorded without ending the test,
  // so check the size of the result before indexing it.
  std::vector<std::string> Scan(const std::string& fault, uint32_t seed, const std::string& sub) {
    std::filesystem::create_directories(dir_ + "/" + sub);
    std::vector<std::string> files;
    std::string error;
    EXPECT_TRUE(WriteScan(pages_, 30, fault, seed, dir_ + "/" + sub, &files, &error)) << error;
    return files;
  }

  static std::string Bytes(const std::string& path) {
    std::stringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
  }

  /// Height of the bar, which says which page a scan came from.
  static int BarHeight(PIX* pix) {
    // Brings colour and grey scans to one 8-bit scale, so a single threshold serves both.
    PixOwner grey(pixConvertTo8(pix, 0));
    int dark = 0;
    for (int y = 0; y < pixGetHeight(grey.get()); ++y) {
      l_uint32 v = 255;
      // Column 70 runs through the middle of the bar, which leaves room for small sideways shifts.
      pixGetPixel(grey.get(), 70, y, &v);
      dark += v < 128;
    }
    return dark;
  }

  std::string dir_;
  // In page order: `pages_[p - 1]` has a bar of 10 * p rows.
  std::vector<std::string> pages_;
};

TEST_F(ScanFaultTest, TheSameSeedScansTheSameBytesAndAnotherDoesNot) {
  for (const char* fault : {"turn", "dust", "flatbed", "light", "surround", "lid"}) {
    const std::vector<std::string> a = Scan(fault, 7, std::string(fault) + "-a");
    const std::vector<std::string> b = Scan(fault, 7, std::string(fault) + "-b");
    const std::vector<std::string> c = Scan(fault, 8, std::string(fault) + "-c");
    ASSERT_EQ(a.size(), 3u) << fault;
    ASSERT_EQ(b.size(), 3u) << fault;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files' bytes on failure.
    EXPECT_TRUE(Bytes(a[0]) == Bytes(b[0])) << fault << " differs with the same seed";
    EXPECT_FALSE(Bytes(a[0]) == Bytes(c[0])) << fault << " is the same with another seed";
  }
}

TEST_F(ScanFaultTest, CleanGivesThePagesThemselves) { EXPECT_EQ(Scan("clean", 1, "clean"), pages_); }

TEST_F(ScanFaultTest, ShuffleGivesEveryPageOnceInAnotherOrder) {
  const std::vector<std::string> files = Scan("shuffle", 3, "shuffle");
  ASSERT_EQ(files.size(), 3u);
  std::vector<int> bars;
  for (const std::string& f : files) {
    PixOwner pix(pixRead(f.c_str()));
    bars.push_back(BarHeight(pix.get()));
  }
  // The order must differ first; sorting then shows that no page was lost or doubled, since a
  // repeat would leave something like 10, 10, 30.
  EXPECT_NE(bars, (std::vector<int>{10, 20, 30}));
  std::sort(bars.begin(), bars.end());
  EXPECT_EQ(bars, (std::vector<int>{10, 20, 30}));
}

TEST_F(ScanFaultTest, TiffHoldsEveryPageInOrderInOneFile) {
  const std::vector<std::string> files = Scan("tiff", 1, "tiff");
  ASSERT_EQ(files.size(), 1u);
  int count = 0;
  FILE* f = fopen(files[0].c_str(), "rb");
  ASSERT_NE(f, nullptr);
  tiffGetCount(f, &count);
  fclose(f);
  ASSERT_EQ(count, 3);
  for (int p = 0; p < 3; ++p) {
    // TIFF pages count from 0, so index 0 must hold the 10-row bar.
    PixOwner pix(pixReadTiff(files[0].c_str(), p));
    EXPECT_EQ(BarHeight(pix.get()), 10 * (p + 1));
  }
}

TEST_F(ScanFaultTest, SizesFollowTheScanResolutionAndTheCut) {
  struct Expect {
    const char* fault;
    // Factors, not pixels: 20 makes the 255 by 330 page 5100 by 6600.
    double width, height;  // against the printed page
    const char* extension;
  };
  const Expect table[] = {
      {"res600", 20, 20, ".png"},        // 30 dpi printed, scanned at 600
      {"spread", 20, 20, ".png"},        // toner faults are scanned at 600
      {"cut", 2400.0 / 2550, 1, ".png"}, // at least this much is kept
      {"jpeg", 1, 1, ".jpg"},
      {"colour", 1, 1, ".png"},
  };
  for (const Expect& e : table) {
    const std::vector<std::string> files = Scan(e.fault, 5, e.fault);
    ASSERT_EQ(files.size(), 3u) << e.fault;
    EXPECT_EQ(std::filesystem::path(files[0]).extension(), e.extension) << e.fault;
    PixOwner pix(pixRead(files[0].c_str()));
    ASSERT_TRUE(pix) << e.fault;
    // The cut varies with the seed, so its width is held to a range: below 255 and at least about
    // 240, which is 255 * 2400 / 2550.
    if (std::string(e.fault) == "cut") {
      EXPECT_LT(pixGetWidth(pix.get()), kWidth);
      EXPECT_GE(pixGetWidth(pix.get()), static_cast<int>(kWidth * e.width));
    } else {
      // One pixel of slack allows for rounding when the page is scaled.
      EXPECT_NEAR(pixGetWidth(pix.get()), kWidth * e.width, 1) << e.fault;
      EXPECT_NEAR(pixGetHeight(pix.get()), kHeight * e.height, 1) << e.fault;
    }
    if (std::string(e.fault) == "colour") {
      EXPECT_EQ(pixGetDepth(pix.get()), 32);
    }
  }
}

// A phone's frame is its own size whatever the page's, colour, JPEG, and
// says 72 dpi; a page's bar still shows in it, and the same seed takes
// the same photo.
TEST_F(ScanFaultTest, APhonePhotoIsTheCamerasFrame) {
  const std::vector<std::string> a = Scan("phone8", 4, "phone-a"), b = Scan("phone8", 4, "phone-b");
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(std::filesystem::path(a[0]).extension(), ".jpg");
  EXPECT_TRUE(Bytes(a[1]) == Bytes(b[1]));
  PixOwner pix(pixRead(a[2].c_str()));
  ASSERT_TRUE(pix);
  EXPECT_EQ(pixGetWidth(pix.get()), 2448);
  EXPECT_EQ(pixGetHeight(pix.get()), 3264);
  EXPECT_EQ(pixGetDepth(pix.get()), 32);
  EXPECT_EQ(pixGetXRes(pix.get()), 72);
  // The page is scaled to fit the frame, so the bar no longer measures 30 rows; it only has to be
  // found.
  EXPECT_GT(BarHeight(pix.get()), 0);
}

// A surround grows the image by its bands, and shows darker than the
// paper at the image's border where it does; a quarter turn lays each
// page its own way.
TEST_F(ScanFaultTest, SurroundsGrowThePageAndQuarterTurnsLayItAnyWay) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (const char* fault : {"surround", "lid"}) {
      const std::vector<std::string> files = Scan(fault, seed, fault + std::to_string(seed));
      ASSERT_EQ(files.size(), 3u);
      PixOwner pix(pixRead(files[0].c_str()));
      ASSERT_TRUE(pix) << fault;
      const int w = pixGetWidth(pix.get()), h = pixGetHeight(pix.get());
      // Either dimension may be the one that grows, so one larger side is enough.
      EXPECT_TRUE(w > kWidth || h > kHeight) << fault << " seed " << seed;
      if (std::string(fault) == "lid") {
        PixOwner grey(pixConvertTo8(pix.get(), 0));
        l_uint32 corner = 255;
        pixGetPixel(grey.get(), 0, 0, &corner);
        EXPECT_LT(corner, 100u) << "seed " << seed;
      }
    }
  }
  // Twelve scans, four seeds of three pages, collapse to their distinct sizes. Size tells upright
  // from sideways only: a half turn leaves 255 by 330 as it was.
  std::set<std::pair<int, int>> shapes;
  for (uint32_t seed = 1; seed <= 4; ++seed)
    for (const std::string& f : Scan("quarter", seed, "quarter" + std::to_string(seed))) {
      PixOwner pix(pixRead(f.c_str()));
      shapes.insert({pixGetWidth(pix.get()), pixGetHeight(pix.get())});
    }
  // Sideways and upside down both come, and nothing else.
  EXPECT_EQ(shapes, (std::set<std::pair<int, int>>{{kWidth, kHeight}, {kHeight, kWidth}}));
}

// Both messages are matched in full, so rewording them in WriteScan means changing them here. The
// second call names a known fault, which leaves the absent page as the cause of failure.
TEST_F(ScanFaultTest, AnUnknownFaultOrAMissingPageFails) {
  std::vector<std::string> files;
  std::string error;
  EXPECT_FALSE(WriteScan(pages_, 30, "smudge", 1, dir_, &files, &error));
  EXPECT_EQ(error, "no scan fault \"smudge\"");
  EXPECT_FALSE(WriteScan({dir_ + "/none.png"}, 30, "turn", 1, dir_, &files, &error));
  EXPECT_EQ(error, dir_ + "/none.png: cannot be read");
}

}  // namespace
}  // namespace glyfrule::bench
