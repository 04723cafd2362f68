// Damaged scans as glyfrule-read's user meets them: one line on standard
// error naming the file and the cause, none of the image libraries' own,
// and status 4.
#include <stdlib.h>
#include <unistd.h>

#include <png.h>
#include <tiffio.h>

#include <fstream>

#include <gtest/gtest.h>

#include "e2e/process.h"
#include "image/image_fixtures.h"

namespace glyfrule {
namespace {

using test::Outcome;
using test::RunProgram;

// Every channel of a pixel gets the same value, so the picture is grey even as RGB. Pixel 8 gives
// 8 % 7 * 40 = 40, and the highest level is 6 * 40 = 240, which fits a byte.
std::vector<uint8_t> Stripes(int w, int h, int channels) {
  std::vector<uint8_t> v(static_cast<size_t>(w) * h * channels);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>((i / channels) % 7 * 40);
  return v;
}

TEST(DamagedInput, OneLineNamesTheFileAndTheCause) {
  // mkdtemp writes the folder's real name over the X's, so this must be an array and not a pointer
  // to a literal.
  char folder[] = "/tmp/damaged-input.XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  const int w = 64, h = 48;
  const std::string png = test::MakePng(w, h, PNG_COLOR_TYPE_RGB, 8, Stripes(w, h, 3));
  const std::string jpeg = test::MakeJpeg(w, h, 3, Stripes(w, h, 3));
  std::string scrambled = jpeg;
  // Overwrites 40 bytes in the middle and keeps the length, so this case differs from the cut
  // file.
  for (size_t i = scrambled.size() / 2; i < scrambled.size() / 2 + 40; ++i) scrambled[i] = '\x55';
  std::string tiff = test::MakeTiff({test::TiffSpec{w, h, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 0,
                                                    Stripes(w, h, 1), {}}});
  const uint64_t strip = test::TiffStripOffset(tiff, 0);
  // Spoils the start of the compressed strip and leaves the directory that describes it alone.
  for (uint64_t i = strip; i < strip + 16; ++i) tiff[i] = '\xff';
  // In short.pgm the header calls for 64 * 48 = 3072 samples, but 100 follow.
  const struct {
    std::string file, bytes, line;  ///< a line ending in '*' is matched up to it
  } cases[] = {
      {"cut.png", png.substr(0, png.size() - 30),
       "cut.png: damaged or truncated PNG (a chunk runs past the end of the file)"},
      {"crc.png", test::BreakPngCrc(png), "crc.png: damaged PNG (IDAT: CRC error)"},
      {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), "cut.jpg: damaged JPEG (Premature end of JPEG file)"},
      {"scrambled.jpg", scrambled, "scrambled.jpg: damaged JPEG (*"},
      {"lzw.tif", tiff, "lzw.tif: damaged TIFF (*"},
      {"short.pgm", "P5\n64 48\n255\n" + std::string(100, 'x'), "short.pgm: damaged PNM (cannot decode it)"},
      {"maxval.pgm", "P5\n4 4\n510\n" + std::string(32, 'x'), "maxval.pgm: unreadable PNM header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // program opens it.
    std::ofstream(dir + "/" + c.file, std::ios::binary) << c.bytes;
    const Outcome o = RunProgram(READ_BIN, {dir + "/" + c.file});
    EXPECT_EQ(o.status, 4);
    EXPECT_EQ(o.out, "");
    const std::string want = "glyfrule-read: " + dir + "/" + c.line;
    if (want.back() == '*') {
      EXPECT_EQ(o.err.rfind(want.substr(0, want.size() - 1), 0), 0u) << o.err;
      // The first line break must also be the last character, which rules out a second line.
      EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
    } else {
      EXPECT_EQ(o.err, want + "\n");
    }
  }
  // The checks in the loop are EXPECTs, so a mismatch does not leave the test before the folder is
  // removed.
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace glyfrule
