// What ImageFile accepts, refuses and decodes: every format and layout
// to the same grey, pages counted before any is decoded, and damaged
// files told in one line of our own with nothing from the libraries.
#include "read/image_input.h"

#include <png.h>
#include <tiffio.h>

#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "image/image_fixtures.h"

namespace glyfrule {
namespace {

using test::MakeJpeg;
using test::MakePng;
using test::MakeTiff;
using test::TiffSpec;

// At 1 bit a pixel a row of 20 needs 2.5 bytes, so the row padding is exercised. With tiles 16 on
// a side the page takes two across and two down, the right and bottom ones only partly filled.
constexpr int kW = 20, kH = 18;  // wider than a 16-pixel tile, not a multiple of 8

// The grey every fixture shows: four levels in diagonal stripes.
uint8_t Level(int x, int y) { return static_cast<uint8_t>((x + y) % 4 * 85); }
// A period of three pixels never lines up with bytes, so a shifted or bit-reversed row shows up as
// wrong pixels.
bool Ink(int x, int y) { return (x + 2 * y) % 3 == 0; }

// Packs samples of `bits` bits, row by row, each row starting on a byte.
std::vector<uint8_t> Pack(int bits, int perPixel, const std::function<unsigned(int, int, int)>& sample) {
  // Samples come out interleaved, as both PNG and contiguous TIFF want them: `sample` is asked for
  // each channel `s` of a pixel before the next pixel.
  std::vector<uint8_t> out;
  for (int y = 0; y < kH; ++y) {
    // Rounded up to whole bytes and zeroed. 20 one-bit samples give (20 + 7) / 8 = 3 bytes, the
    // last four bits staying 0. The zeroes matter because narrow samples are ORed in below.
    std::vector<uint8_t> row((kW * perPixel * bits + 7) / 8);
    for (int x = 0; x < kW; ++x)
      for (int s = 0; s < perPixel; ++s) {
        const unsigned v = sample(x, y, s);
        const int i = x * perPixel + s;
        if (bits == 16) {
          row[2 * i] = static_cast<uint8_t>(v >> 8), row[2 * i + 1] = static_cast<uint8_t>(v);
        } else if (bits == 8) {
          row[i] = static_cast<uint8_t>(v);
        } else {
          // The first sample takes the highest bits. With `bits` 1, sample 10 goes to byte 10 / 8
          // = 1, shifted left by 8 - 1 - 2 = 5. This holds for depths that divide 8, and `v` must
          // fit in `bits` or it spills into its neighbour.
          row[i * bits / 8] |= static_cast<uint8_t>(v << (8 - bits - i * bits % 8));
        }
      }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// 16-bit TIFF samples go in the machine's order; PNG's are big-endian.
std::vector<uint8_t> Native16(std::vector<uint8_t> bigEndian) {
  for (size_t i = 0; i + 1 < bigEndian.size(); i += 2) std::swap(bigEndian[i], bigEndian[i + 1]);
  return bigEndian;
}

std::string Level16Png(int type, int channels, bool alpha) {
  return MakePng(kW, kH, type, 16, Pack(16, channels, [&](int x, int y, int s) {
    // Multiplying by 257 repeats the byte: 85 becomes 0x5555, so it reads as 85 whether the
    // decoder drops the low byte or scales. Alpha is a constant far from opaque, so a decoder that
    // blended by it instead of ignoring it would change the grey.
    return alpha && s == channels - 1 ? 0x1234u : Level(x, y) * 257u;
  }));
}

// One fixture of the layout test. `make` is called inside the loop, after SCOPED_TRACE, so a
// failure while building the image carries the case's name too.
struct Case {
  const char* name;
  std::function<std::string()> make;
  bool bilevel;  ///< shows Ink() in black on white, not Level()
};

// Holds the error text the tests share. It outlives each call, so a test that reads it must know
// which call wrote it last.
class ImageInputTest : public testing::Test {
 protected:
  // Decodes the only page of `bytes`, requiring nothing on standard error.
  PixOwner DecodeOnly(const std::string& bytes) {
    ImageFile file;
    PixOwner grey;
    // Capture starts before opening, since opening can make a library complain as well as
    // decoding. It has to be ended by GetCapturedStderr before the next capture starts, because
    // GoogleTest allows one at a time.
    testing::internal::CaptureStderr();
    // The && keeps the message of a failed open from being overwritten by a decode. EXPECT does
    // not stop the caller, so callers check the returned picture before using it.
    const bool ok = OpenImageBytes("x", bytes, &file, &error) && file.DecodeGrey(0, &grey, &error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(ok) << error;
    return grey;
  }
  std::string error;
};

TEST_F(ImageInputTest, EveryLayoutDecodesToTheSameGrey) {
  const std::vector<uint8_t> grey8 = Pack(8, 1, [](int x, int y, int) { return Level(x, y); });
  const std::vector<uint8_t> rgb8 = Pack(8, 3, [](int x, int y, int) { return Level(x, y); });
  // Index i stands for grey i * 85 in both palettes below, so the indexed images show the same
  // stripes as Level().
  const std::vector<uint8_t> indices = Pack(8, 1, [](int x, int y, int) { return (x + y) % 4; });
  const std::vector<uint8_t> palette = {0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255};
  // TIFF keeps all reds, then all greens, then all blues, in 16 bits: grey 170 is entry 2 of each
  // run, 170 * 257 = 43690. The PNG palette above is RGB triples of bytes instead.
  std::vector<uint16_t> colormap(3 * 256, 0);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 4; ++i) colormap[c * 256 + i] = static_cast<uint16_t>(i * 85 * 257);
  // The lambdas that capture by reference read the arrays above, so the table must not outlive
  // them.
  const std::vector<Case> cases = {
      {"grey PNG", [&] { return MakePng(kW, kH, PNG_COLOR_TYPE_GRAY, 8, grey8); }, false},
      {"interlaced grey PNG", [&] { return MakePng(kW, kH, PNG_COLOR_TYPE_GRAY, 8, grey8, true); }, false},
      {"1-bit PNG",
       [] { return MakePng(kW, kH, PNG_COLOR_TYPE_GRAY, 1, Pack(1, 1, [](int x, int y, int) { return Ink(x, y) ? 0u : 1u; })); },
       true},
      {"16-bit grey PNG", [] { return Level16Png(PNG_COLOR_TYPE_GRAY, 1, false); }, false},
      {"16-bit RGBA PNG", [] { return Level16Png(PNG_COLOR_TYPE_RGB_ALPHA, 4, true); }, false},
      {"grey and alpha PNG",
       [] { return MakePng(kW, kH, PNG_COLOR_TYPE_GRAY_ALPHA, 8, Pack(8, 2, [](int x, int y, int s) { return s ? 7u : Level(x, y); })); },
       false},
      {"RGB PNG", [&] { return MakePng(kW, kH, PNG_COLOR_TYPE_RGB, 8, rgb8); }, false},
      {"palette PNG", [&] { return MakePng(kW, kH, PNG_COLOR_TYPE_PALETTE, 8, indices, false, palette); }, false},
      {"grey TIFF", [&] { return MakeTiff({TiffSpec{kW, kH, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, grey8, {}}}); }, false},
      {"white-is-zero LZW TIFF",
       [] {
         // Stored inverted, as 0 means white here: level 85 is written as 170 and must come back
         // as 85.
         return MakeTiff({TiffSpec{kW, kH, 8, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0,
                                   Pack(8, 1, [](int x, int y, int) { return 255u - Level(x, y); }), {}}});
       },
       false},
      {"G4 TIFF",
       [] {
         // Ink is a 1 bit here and a 0 bit in the 1-bit PNG, yet both must decode to 0 for ink and
         // 255 for paper.
         return MakeTiff({TiffSpec{kW, kH, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 0,
                                   Pack(1, 1, [](int x, int y, int) { return Ink(x, y) ? 1u : 0u; }), {}}});
       },
       true},
      {"16-bit TIFF",
       [] {
         return MakeTiff({TiffSpec{kW, kH, 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_DEFLATE, 0,
                                   Native16(Pack(16, 1, [](int x, int y, int) { return Level(x, y) * 257u; })), {}}});
       },
       false},
      {"RGB TIFF", [&] { return MakeTiff({TiffSpec{kW, kH, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, 0, rgb8, {}}}); }, false},
      {"palette TIFF",
       [&] { return MakeTiff({TiffSpec{kW, kH, 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, 0, indices, colormap}}); },
       false},
      {"tiled RGB TIFF", [&] { return MakeTiff({TiffSpec{kW, kH, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE, 16, rgb8, {}}}); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixOwner grey = DecodeOnly(c.make());
    ASSERT_TRUE(grey);
    ASSERT_EQ(pixGetDepth(grey.get()), 8);
    // With a colormap, pixGetPixel would return an index and not a grey, and the comparison below
    // would mean nothing.
    ASSERT_EQ(pixGetColormap(grey.get()), nullptr);
    ASSERT_EQ(pixGetWidth(grey.get()), kW);
    ASSERT_EQ(pixGetHeight(grey.get()), kH);
    // Counts the bad pixels of this case so that only the first three are reported, not up to 360.
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        l_uint32 v = 0;
        pixGetPixel(grey.get(), x, y, &v);
        const int want = c.bilevel ? (Ink(x, y) ? 0 : 255) : Level(x, y);
        if (static_cast<int>(v) != want && wrong++ < 3)
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << v << ", not " << want;
      }
  }
}

TEST_F(ImageInputTest, JpegComesOutInItsOwnLuminance) {
  // Lossy: the level of each half, away from the edge between them.
  std::vector<uint8_t> grey(kW * kH), rgb;
  // Columns 0 to 9 are dark and 10 to 19 light. The edge falls inside the 8-pixel block of columns
  // 8 to 15, so the columns read below, 2 and 17, lie in blocks of a single level and escape its
  // ringing.
  for (int i = 0; i < kW * kH; ++i) grey[i] = i % kW < kW / 2 ? 40 : 200;
  for (uint8_t v : grey) rgb.insert(rgb.end(), {v, v, v});
  for (const std::string& jpeg : {MakeJpeg(kW, kH, 1, grey), MakeJpeg(kW, kH, 3, rgb)}) {
    PixOwner pix = DecodeOnly(jpeg);
    ASSERT_TRUE(pix);
    l_uint32 left = 0, right = 0;
    pixGetPixel(pix.get(), 2, kH / 2, &left);
    pixGetPixel(pix.get(), kW - 3, kH / 2, &right);
    EXPECT_NEAR(left, 40, 4);
    EXPECT_NEAR(right, 200, 4);
  }
}

TEST_F(ImageInputTest, CountsATiffsPagesWithoutDecodingThem) {
  const std::vector<uint8_t> grey8 = Pack(8, 1, [](int x, int y, int) { return Level(x, y); });
  const std::vector<uint8_t> white(grey8.size(), 255);
  std::string tiff = MakeTiff({TiffSpec{kW, kH, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, grey8, {}},
                               TiffSpec{kW, kH, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 0, white, {}},
                               TiffSpec{kW, kH, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, white, {}}});
  // Spoil the second page's LZW data: the file still opens with three
  // pages, and only that page fails, when it is asked for.
  const size_t lzw = test::TiffStripOffset(tiff, 1);
  // Offset 0 is the TIFF header; the loop below would spoil the whole file there, not one page.
  ASSERT_GT(lzw, 0u);
  for (size_t i = lzw; i < lzw + 20; ++i) tiff[i] = static_cast<char>(0xff);
  ImageFile file;
  ASSERT_TRUE(OpenImageBytes("three.tif", tiff, &file, &error)) << error;
  EXPECT_EQ(file.pageCount(), 3);
  PixOwner grey;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(file.DecodeGrey(0, &grey, &error)) << error;
  // DecodeGrey counts pages from 0 and its messages from 1. Page 3 is decoded after this failure
  // to show that one bad page leaves the file usable.
  EXPECT_FALSE(file.DecodeGrey(1, &grey, &error));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(error.rfind("three.tif: page 2: damaged TIFF (", 0), 0u) << error;
  EXPECT_TRUE(file.DecodeGrey(2, &grey, &error)) << error;
  EXPECT_FALSE(file.DecodeGrey(3, &grey, &error));
  EXPECT_EQ(error, "three.tif: no page 4");
}

TEST_F(ImageInputTest, DecodesPagesOnSeveralThreadsAtOnce) {
  std::vector<TiffSpec> pages;
  // Page p adds p to each level, so its pixel (1, 0) is 85 + p and tells which page a decode
  // returned.
  for (int p = 0; p < 8; ++p)
    pages.push_back(TiffSpec{kW, kH, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 0,
                             Pack(8, 1, [p](int x, int y, int) { return (Level(x, y) + p) % 256u; }), {}});
  ImageFile file;
  ASSERT_TRUE(OpenImageBytes("eight.tif", MakeTiff(pages), &file, &error));
  // -1 marks a decode that failed; no page has it.
  std::vector<int> firstPixel(64, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Thread t takes decodes t, t + 4, and so on, hence pages t and t + 4. Each thread writes
      // its own elements and has its own `why`, so no lock is needed; the fixture's `error` would
      // be raced over. Results are checked after the joins.
      for (int i = t; i < 64; i += 4) {
        PixOwner grey;
        std::string why;
        l_uint32 v = 0;
        if (file.DecodeGrey(i % 8, &grey, &why)) pixGetPixel(grey.get(), 1, 0, &v), firstPixel[i] = v;
      }
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 64; ++i) EXPECT_EQ(firstPixel[i], 85 + i % 8) << "decode " << i;
}

TEST_F(ImageInputTest, RefusesWhatItCannotUseInOneLineOfItsOwn) {
  const std::vector<uint8_t> grey8 = Pack(8, 1, [](int x, int y, int) { return Level(x, y); });
  const std::string png = MakePng(kW, kH, PNG_COLOR_TYPE_GRAY, 8, grey8);
  std::vector<uint8_t> noise(kW * kH);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37);
  const std::string jpeg = MakeJpeg(kW, kH, 1, noise);
  std::string badTiff = MakeTiff({TiffSpec{kW, kH, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, grey8, {}}});
  // Bytes 4 to 7 hold the first directory's offset, here 0x0fffffff in little-endian order, far
  // beyond a file this small.
  badTiff.replace(4, 4, std::string("\xff\xff\xff\x0f", 4));  // the first directory off the end
  std::string tooManyPages;
  {
    // One page over the limit. The expected message spells out 200, so changing kMaxTiffPages
    // means changing that text too.
    std::vector<TiffSpec> pages(kMaxTiffPages + 1, TiffSpec{1, 1, 8, 1, PHOTOMETRIC_MINISBLACK, 1, 0, {0}, {}});
    tooManyPages = MakeTiff(pages);
  }
  // A small PNG whose header claims 30000 x 25000 pixels.
  const std::string huge =
      test::ClaimPngSize(MakePng(8, 8, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint8_t>(64)), 30000, 25000);
  // Each case differs from a usable file in one respect where it can: maxval.pgm, for one, carries
  // the full 4 * 4 * 2 = 32 bytes of samples.
  const struct {
    std::string name, bytes, error;  ///< a trailing '*' matches any rest
  } cases[] = {
      {"notes.txt", "plain text, not an image", "notes.txt: not a PNG, TIFF, JPEG or PNM image"},
      {"cut.png", png.substr(0, png.size() / 2),
       "cut.png: damaged or truncated PNG (a chunk runs past the end of the file)"},
      {"crc.png", test::BreakPngCrc(png), "crc.png: damaged PNG (IDAT: CRC error)"},
      {"cut.jpg", jpeg.substr(0, jpeg.size() * 2 / 3), "cut.jpg: damaged JPEG (Premature end of JPEG file)"},
      {"head.jpg", jpeg.substr(0, 100), "head.jpg: damaged JPEG (*"},
      {"bad.tif", badTiff, "bad.tif: damaged TIFF (*"},
      {"many.tif", tooManyPages, "many.tif: more than 200 pages"},
      // Found by fuzzing: Leptonica wrote "maxval = 510" on standard error.
      {"maxval.pgm", "P5\n4 4\n510\n" + std::string(32, 'x'), "maxval.pgm: unreadable PNM header"},
      {"huge.png", huge,
       "huge.png: image too large (30000 x 25000 pixels; the limit is 20000 a side and 200 million in all)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageFile file;
    PixOwner grey;
    // Cleared so that a case which fails without a message cannot pass on the previous one's.
    error.clear();
    testing::internal::CaptureStderr();
    // Either step may refuse the file; the test does not say which.
    const bool ok = OpenImageBytes(c.name, c.bytes, &file, &error) && file.DecodeGrey(0, &grey, &error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // rfind with position 0 can match only at the start, so 0 means "begins with". The wildcard is
    // for cases whose library wording is not pinned.
    if (c.error.back() == '*')
      EXPECT_EQ(error.rfind(c.error.substr(0, c.error.size() - 1), 0), 0u) << error;
    else
      EXPECT_EQ(error, c.error);
  }
}

TEST_F(ImageInputTest, RefusesAStripFarLargerThanItsPagePromptly) {
  // Found by fuzzing: 64 x 12082 pixels of 200 samples each in one strip,
  // which libtiff's RGBA interface decoded whole (154 MB) for every band.
  ImageFile file;
  PixOwner grey;
  // Opening must succeed: the refusal belongs to decoding, whose message is checked below.
  ASSERT_TRUE(OpenImageFile(CORPUS_DIR "/tiff-many-samples-one-strip", &file, &error)) << error;
  EXPECT_FALSE(file.DecodeGrey(0, &grey, &error));
  EXPECT_EQ(error, CORPUS_DIR "/tiff-many-samples-one-strip: unsupported TIFF (strips or tiles too "
                   "large for a layout read through RGBA)");
}

TEST_F(ImageInputTest, FoldsALibrarysMessageOfSeveralLinesIntoOne) {
  // Found by fuzzing: libtiff's reason broke the line after "NumberOfInks:".
  ImageFile file;
  // Here opening itself fails. The expected text has a space where the library broke the line.
  EXPECT_FALSE(OpenImageFile(CORPUS_DIR "/tiff-message-over-two-lines", &file, &error));
  EXPECT_EQ(error, CORPUS_DIR "/tiff-message-over-two-lines: damaged TIFF (Warning TIFF; Tag "
                   "NumberOfInks: Value 4360 of NumberOfInks is different from the SamplesPerPixel value 1)");
}

TEST_F(ImageInputTest, NamesAFileThatIsNotThere) {
  ImageFile file;
  EXPECT_FALSE(OpenImageFile("/nonexistent/page.png", &file, &error));
  // The system's own wording for ENOENT follows the path.
  EXPECT_EQ(error, "/nonexistent/page.png: No such file or directory");
}

}  // namespace
}  // namespace glyfrule
