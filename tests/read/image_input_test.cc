// What LoadImagePages accepts and what it refuses, before decoding.
#include "read/image_input.h"

#include <gtest/gtest.h>

namespace glyfrule {
namespace {

std::string Bytes(l_uint8* data, size_t size) {
  LeptBytes owner(data);
  return std::string(reinterpret_cast<char*>(data), size);
}

std::string Png(int w, int h) {
  PixOwner pix(pixCreate(w, h, 8));
  l_uint8* data = nullptr;
  size_t size = 0;
  pixWriteMemPng(&data, &size, pix.get(), 0);
  return Bytes(data, size);
}

class ImageInputTest : public testing::Test {
 protected:
  void SetUp() override { setMsgSeverity(L_SEVERITY_NONE); }
  std::vector<PixOwner> pages;
  std::string error;
};

TEST_F(ImageInputTest, DecodesEachFormatAndEveryTiffPage) {
  ASSERT_TRUE(DecodeImagePages("a.png", Png(30, 20), &pages, &error)) << error;
  PixOwner pix(pixCreate(30, 20, 8));
  l_uint8* data = nullptr;
  size_t size = 0;
  pixWriteMemPnm(&data, &size, pix.get());
  ASSERT_TRUE(DecodeImagePages("a.pgm", Bytes(data, size), &pages, &error)) << error;
  PIXA* pixa = pixaCreate(2);
  pixaAddPix(pixa, pix.get(), L_COPY);
  pixaAddPix(pixa, pix.get(), L_COPY);
  pixaWriteMemMultipageTiff(&data, &size, pixa);
  pixaDestroy(&pixa);
  ASSERT_TRUE(DecodeImagePages("a.tif", Bytes(data, size), &pages, &error)) << error;
  EXPECT_EQ(pages.size(), 4u);
}

TEST_F(ImageInputTest, RefusesWhatItCannotUse) {
  EXPECT_FALSE(DecodeImagePages("notes.txt", "plain text, not an image", &pages, &error));
  EXPECT_EQ(error, "notes.txt: not a PNG, TIFF, JPEG or PNM image");
  const std::string png = Png(300, 200);
  EXPECT_FALSE(DecodeImagePages("cut.png", png.substr(0, png.size() / 2), &pages, &error));
  EXPECT_EQ(error, "cut.png: damaged or truncated PNG (a chunk runs past the end of the file)");
  EXPECT_TRUE(pages.empty());
}

TEST_F(ImageInputTest, RefusesAHugeImageFromItsHeaderAlone) {
  // A small PNG whose header claims 30000 x 25000 pixels: refused before
  // anything is decoded.
  std::string png = Png(8, 8);
  const unsigned char dims[8] = {0, 0, 0x75, 0x30, 0, 0, 0x61, 0xa8};
  png.replace(16, 8, reinterpret_cast<const char*>(dims), 8);
  EXPECT_FALSE(DecodeImagePages("huge.png", png, &pages, &error));
  EXPECT_EQ(error,
            "huge.png: image too large (30000 x 25000 pixels; the limit is 20000 a side and 200 "
            "million in all)");
}

TEST_F(ImageInputTest, NamesAFileThatIsNotThere) {
  EXPECT_FALSE(LoadImagePages("/nonexistent/page.png", &pages, &error));
  EXPECT_EQ(error, "/nonexistent/page.png: No such file or directory");
}

}  // namespace
}  // namespace glyfrule
