// The pages of the files named, in order, and their decoding under the
// pixel budget: a page waits for room, gives it back however it ends, and
// a page larger than the whole budget runs alone.
#include "read/page_sources.h"

#include <png.h>
#include <tiffio.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "image/image_fixtures.h"
#include "support/test_files.h"

namespace glyfrule {
namespace {

// These tests write small generated images to a temporary directory, list their pages with
// OpenPageSources, and decode them one by one with DecodePageSource against a PixelBudget. They
// check three results of each decode: the image, the error text, and what budget.held() says while
// the image lives and after it is gone. Room is tied to the image's shared pointer, so the tests
// free it by resetting pointers rather than by calling the budget. The last test adds a second
// thread, since a page without room blocks its caller.
constexpr int kW = 20, kH = 18;
constexpr long long kPagePixels = kW * kH;

// Paper with a black stripe every fifth column: contrast enough for ink.
std::vector<uint8_t> Stripes(int w, int h) {
  // One grey byte per pixel, row after row without padding. At width 20, columns 0, 5, 10 and 15
  // are 0 and the rest 240.
  std::vector<uint8_t> rows(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rows[static_cast<size_t>(y) * w + x] = x % 5 == 0 ? 0 : 240;
  return rows;
}

std::string StripedPng() { return test::MakePng(kW, kH, PNG_COLOR_TYPE_GRAY, 8, Stripes(kW, kH)); }

// The second page differs in size, 10 by 9 against 20 by 18, so that a decoded image tells which
// page it came from.
std::string TwoPageTiff() {
  return test::MakeTiff({test::TiffSpec{kW, kH, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, Stripes(kW, kH), {}},
                         test::TiffSpec{10, 9, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 0, Stripes(10, 9), {}}});
}

// GoogleTest builds a new fixture for each test, so the directory, list and error text start
// afresh. Members are destroyed in reverse order: sources_, with any file it holds open, goes
// before dir_.
class PageSourcesTest : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.Path(name);
    // The stream is a temporary, flushed and closed at the end of this statement, so the bytes are
    // on disk before the path is returned. Writing to a name already used replaces its contents.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  test::TempDir dir_{"page-sources"};
  std::vector<PageSource> sources_;
  std::string error_;
};

TEST_F(PageSourcesTest, ListsEveryFilesPagesInTheOrderGiven) {
  const std::string a = Write("a.png", StripedPng()), b = Write("b.tif", TwoPageTiff()),
                    c = Write("c.png", StripedPng());
  OpenPageSources({a, b, c}, &sources_);
  // Fatal on a wrong count, because the lines below index up to 3.
  ASSERT_EQ(sources_.size(), 4u);
  const std::pair<std::string, int> expected[] = {{a, 0}, {b, 0}, {b, 1}, {c, 0}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sources_[i].path, expected[i].first) << i;
    EXPECT_EQ(sources_[i].page, expected[i].second) << i;
  }
  // Only the file of several pages stays open, once for both its pages.
  EXPECT_EQ(sources_[0].open, nullptr);
  ASSERT_NE(sources_[1].open, nullptr);
  EXPECT_EQ(sources_[1].open, sources_[2].open);
  EXPECT_EQ(sources_[3].open, nullptr);
  PixelBudget budget(kPixelsInFlight);
  std::shared_ptr<const InkImage> img;
  // Index 2 is b.tif's second page, so the 10 by 9 size shows that the page asked for was decoded,
  // not the file's first.
  ASSERT_TRUE(DecodePageSource(sources_[2], &budget, &img, &error_)) << error_;
  EXPECT_EQ(img->width, 10);
  EXPECT_EQ(img->height, 9);
  // A blank page of several is named by its number.
  const std::vector<uint8_t> black(10 * 9, 0);
  const std::string d = Write("d.tif", test::MakeTiff(
      {test::TiffSpec{kW, kH, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, Stripes(kW, kH), {}},
       test::TiffSpec{10, 9, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, black, {}}}));
  // Dropping the first list makes index 1 below the second page of d.tif. Pages count from 0 in
  // PageSource but from 1 in messages, hence "page 2".
  sources_.clear();
  OpenPageSources({d}, &sources_);
  ASSERT_EQ(sources_.size(), 2u);
  EXPECT_FALSE(DecodePageSource(sources_[1], &budget, &img, &error_));
  EXPECT_EQ(error_, d + ": page 2: the image holds no printed sheet (no contrast)");
}

// A file that cannot be used is one page with its reason, so the files
// after it keep their places; a TIFF whose last directory is cut keeps
// the pages before it.
TEST_F(PageSourcesTest, AFileItCannotUseCostsOnlyItsOwnPages) {
  const std::string png = StripedPng();
  std::string tiff = test::MakeTiff(
      {test::TiffSpec{kW, kH, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, Stripes(kW, kH), {}},
       test::TiffSpec{kW, kH, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, Stripes(kW, kH), {}},
       test::TiffSpec{kW, kH, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, Stripes(kW, kH), {}}});
  const std::string a = Write("a.png", png), cut = Write("cut.png", png.substr(0, png.size() / 2)),
                    missing = dir_.Path("missing.png"), t = Write("t.tif", tiff.substr(0, tiff.size() - 8)),
                    c = Write("c.png", png);
  // Five files give seven sources: the cut PNG and the absent file count one each, the shortened
  // TIFF three.
  OpenPageSources({a, cut, missing, t, c}, &sources_);
  const struct {
    std::string path;
    int page;
    std::string failure;  // the start of it; empty: a page to decode
  } expected[] = {
      {a, 0, ""},
      {cut, 0, cut + ": damaged or truncated PNG (a chunk runs past the end of the file)"},
      {missing, 0, missing + ": No such file or directory"},
      {t, 0, ""},
      {t, 1, ""},
      {t, 2, t + ": damaged TIFF (page 3: "},
      {c, 0, ""},
  };
  ASSERT_EQ(sources_.size(), std::size(expected));
  PixelBudget budget(kPixelsInFlight);
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sources_[i].path, expected[i].path);
    EXPECT_EQ(sources_[i].page, expected[i].page);
    // Declared inside the loop, so each image is released before the next decode and nothing may
    // be held after the last one.
    std::shared_ptr<const InkImage> img;
    std::string why;
    const bool decoded = DecodePageSource(sources_[i], &budget, &img, &why);
    EXPECT_EQ(decoded, expected[i].failure.empty()) << why;
    if (!decoded) {
      // rfind with position 0 matches only at the start of the string, which makes this a prefix
      // test.
      EXPECT_EQ(why.rfind(expected[i].failure, 0), 0u) << why;
      EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
  }
  EXPECT_EQ(budget.held(), 0);
}

TEST_F(PageSourcesTest, GivesAPagesRoomBackWhenItGoesOrFails) {
  const std::string a = Write("a.png", StripedPng());
  OpenPageSources({a}, &sources_);
  // 1000 pixels are more than the page's 360, so the page is held at its full size.
  PixelBudget budget(1000);
  std::shared_ptr<const InkImage> img;
  ASSERT_TRUE(DecodePageSource(sources_[0], &budget, &img, &error_)) << error_;
  EXPECT_EQ(budget.held(), kPagePixels);
  // Two owners of one image: the room must stay taken after the first reset and come back only
  // with the second.
  std::shared_ptr<const InkImage> other = img;  // whoever lets it go last
  img.reset();
  EXPECT_EQ(budget.held(), kPagePixels);
  other.reset();
  EXPECT_EQ(budget.held(), 0);

  struct Case {
    const char* name;
    std::string bytes;  // what the file holds by the time its page is decoded
    int page;
    std::string error;
  };
  std::string spoiled = test::MakeTiff(
      {test::TiffSpec{kW, kH, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 0, Stripes(kW, kH), {}}});
  // Overwrites 20 bytes from the strip's offset and leaves the rest of the file as it was, so the
  // failure comes from the pixel data.
  for (size_t i = test::TiffStripOffset(spoiled, 0), end = i + 20; i < end; ++i) spoiled[i] = '\xff';
  const Case cases[] = {
      {"pixels that do not decode", spoiled, 0, ": damaged TIFF ("},
      {"changed to no image", "not an image any more", 0, ": not a PNG, TIFF, JPEG or PNM image"},
      {"a page it no longer holds", StripedPng(), 1, ": no page 2 any more"},
  };
  for (const Case& c : cases) {
    // Replaces the file under the same path. The source below is built by hand with a null open,
    // so it carries no handle to the earlier contents.
    Write("a.png", c.bytes);
    std::string why;
    EXPECT_FALSE(DecodePageSource(PageSource{a, c.page, nullptr, ""}, &budget, &img, &why)) << c.name;
    EXPECT_EQ(why.rfind(a + c.error, 0), 0u) << c.name << ": " << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << c.name;
    // img was already null after the reset above; a failed decode must leave it so.
    EXPECT_EQ(img, nullptr) << c.name;
    EXPECT_EQ(budget.held(), 0) << c.name;
  }
}

TEST_F(PageSourcesTest, APageWaitsForRoomAndOneLargerThanTheBudgetRunsAlone) {
  const std::string a = Write("a.png", StripedPng());
  OpenPageSources({a, a}, &sources_);
  // The budgets are 540 and 180 pixels for pages of 360. In the first, one page leaves 180, too
  // little for another. In the second, a page exceeds the whole budget and is held as min(360,
  // 180) = 180, which fills it. Either way the second page must wait.
  for (const long long budgetPixels : {kPagePixels + kPagePixels / 2, kPagePixels / 2}) {
    // Declared before both images and so destroyed after them, since an image gives its room back
    // when it goes.
    PixelBudget budget(budgetPixels);
    std::shared_ptr<const InkImage> first;
    // The fatal check stands before the thread starts. Once the waiter runs, only EXPECT is used:
    // an early return would destroy a joinable thread and end the process.
    ASSERT_TRUE(DecodePageSource(sources_[0], &budget, &first, &error_)) << error_;
    EXPECT_EQ(budget.held(), std::min(kPagePixels, budgetPixels));
    std::atomic<bool> done{false};
    std::shared_ptr<const InkImage> second;
    std::thread waiter([&] {
      std::string why;
      EXPECT_TRUE(DecodePageSource(sources_[1], &budget, &second, &why)) << why;
      done = true;
    });
    // Gives a page that does not wait time to finish and set done. One that waits cannot set it
    // while first is held, however slow the machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done) << "budget " << budgetPixels << ": the second page did not wait";
    // Must come before the join: the waiter needs this room, and joining first would block
    // forever.
    first.reset();
    waiter.join();
    EXPECT_TRUE(done);
    // Touched only after the join, when the waiter has finished writing it.
    second.reset();
    EXPECT_EQ(budget.held(), 0);
  }
}

}  // namespace
}  // namespace glyfrule
