// Damaged scans as glyfrule-read's user meets them: one line on standard
// error naming the file and the cause, none of the image libraries' own;
// status 4 where the file is all there is, and where good pages come with
// it, their widths and status 3.
#include <stdlib.h>
#include <unistd.h>

#include <png.h>
#include <tiffio.h>

#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "e2e/process.h"
#include "image/image_fixtures.h"
#include "image/pix_owner.h"
#include "support/test_files.h"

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

/// The lines of `text`, each without its line feed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A 24-point job of five pages, printed and rendered once; the fifth
// holds characters 124 to 126.
class OneBadFile : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    temp_ = std::make_unique<test::TempDir>("bad-file");
    dir_ = temp_->path();
    ASSERT_FALSE(dir_.empty());
    const Outcome job = RunProgram(GLYFRULE_BIN, {"-P=24"});
    ASSERT_EQ(job.status, 0);
    std::ofstream(dir_ + "/job.pcl", std::ios::binary) << job.out;
    const Outcome r = RunProgram(RENDER_BIN, {"--font=DejaVu Serif", "-o", dir_ + "/p", dir_ + "/job.pcl"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Outcome all = RunProgram(READ_BIN, {"--format=csv", "--jobs=4", Page(1), Page(2), Page(3), Page(4), Page(5)});
    ASSERT_EQ(all.status, 0) << all.err;
    table_ = Lines(all.out);
    ASSERT_EQ(table_.size(), 96u);
  }
  static void TearDownTestSuite() { temp_.reset(); }
  static std::string Page(int n) { return dir_ + "/p-" + std::to_string(n) + ".png"; }

  static std::unique_ptr<test::TempDir> temp_;
  static std::string dir_;
  static std::vector<std::string> table_;  ///< the CSV lines of all five pages read
};

std::unique_ptr<test::TempDir> OneBadFile::temp_;
std::string OneBadFile::dir_;
std::vector<std::string> OneBadFile::table_;

// Four good pages and a fifth file that cannot be used: the four pages'
// widths stand, the fifth's characters are listed with the reason, and
// the status is 3. Where no page reads, each says why, and the status is 4.
TEST_F(OneBadFile, CostsOnlyItsOwnPages) {
  const std::string png = test::ReadFileBytes(Page(5));
  std::ofstream(dir_ + "/cut.png", std::ios::binary) << png.substr(0, 30000);
  std::ofstream(dir_ + "/notes.png", std::ios::binary) << "not a scan\n";
  // The five pages as one TIFF, its last 200 bytes (the fifth page's
  // directory, written after its strips) cut off.
  const std::string tiff = dir_ + "/all.tif";
  for (int n = 1; n <= 5; ++n) {
    PixOwner page(pixRead(Page(n).c_str()));
    ASSERT_TRUE(page);
    ASSERT_EQ(pixWriteTiff(tiff.c_str(), page.get(), IFF_TIFF_ZIP, n == 1 ? "w" : "a"), 0);
  }
  const std::string whole = test::ReadFileBytes(tiff);
  std::ofstream(dir_ + "/cut.tif", std::ios::binary) << whole.substr(0, whole.size() - 200);
  const std::string unless = ", unless it is the page given as 5, which could not be read";
  const struct {
    const char* name;
    std::vector<std::string> files;  // "@N" for page N
    std::string err;   // every "@" stands for the folder
    int status;
    int pagesRead;     // the first pages, whose rows match the whole table's
    std::string reason;  // of the rows past them, or a part of it
  } cases[] = {
      {"cut_short", {"@1", "@2", "@3", "@4", "cut.png"},
       "glyfrule-read: page 5: not read: @/cut.png: damaged or truncated PNG (a chunk runs past the end of the "
       "file)\nglyfrule-read: characters 124 to 126 not read: its page (5 of 5) was not given" + unless + "\n",
       3, 4, "its page (5 of 5) was not given" + unless},
      {"missing", {"@1", "@2", "@3", "@4", "gone.png"},
       "glyfrule-read: page 5: not read: @/gone.png: No such file or directory\n"
       "glyfrule-read: characters 124 to 126 not read: its page (5 of 5) was not given" + unless + "\n",
       3, 4, "its page (5 of 5) was not given" + unless},
      {"not_an_image", {"@1", "@2", "@3", "@4", "notes.png"},
       "glyfrule-read: page 5: not read: @/notes.png: not a PNG, TIFF, JPEG or PNM image\n"
       "glyfrule-read: characters 124 to 126 not read: its page (5 of 5) was not given" + unless + "\n",
       3, 4, "its page (5 of 5) was not given" + unless},
      {"tiff_cut_in_its_last_page", {"cut.tif"},
       "glyfrule-read: page 5: not read: @/cut.tif: damaged TIFF (page 5: Can not read TIFF directory count)\n"
       "glyfrule-read: characters 124 to 126 not read: its page (5 of 5) was not given" + unless + "\n",
       3, 4, "its page (5 of 5) was not given" + unless},
      // Pages not given, one after another, are one line.
      {"pages_not_given", {"-P=24", "@1"},
       "glyfrule-read: characters 55 to 126 not read: pages 2 to 5 (of 5) were not given\n", 3, 1,
       " of 5) was not given"},  // each row its own page's
      // Every file bad: a line each, no table.
      {"no_page_reads", {"cut.png", "gone.png", "notes.png"},
       "glyfrule-read: page 1: @/cut.png: damaged or truncated PNG (a chunk runs past the end of the file)\n"
       "glyfrule-read: page 2: @/gone.png: No such file or directory\n"
       "glyfrule-read: page 3: @/notes.png: not a PNG, TIFF, JPEG or PNM image\n",
       4, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--format=csv", "--jobs=4"};
    for (const std::string& f : c.files)
      args.push_back(f[0] == '@' ? Page(f[1] - '0') : f[0] == '-' ? f : dir_ + "/" + f);
    const Outcome o = RunProgram(READ_BIN, args);
    std::string err = c.err;
    for (size_t at; (at = err.find('@')) != std::string::npos;) err.replace(at, 1, dir_);
    EXPECT_EQ(o.err, err);
    EXPECT_EQ(o.status, c.status);
    if (c.status == 4) {
      EXPECT_EQ(o.out, "");
      continue;
    }
    const std::vector<std::string> rows = Lines(o.out);
    ASSERT_EQ(rows.size(), table_.size());
    // The header and the rows of the pages read, as all five pages give them.
    const size_t firstUnread = c.pagesRead == 4 ? 93 : 24;  // 24 points: 23 rows on page 1, 92 on pages 1 to 4
    for (size_t i = 0; i < firstUnread; ++i) EXPECT_EQ(rows[i], table_[i]);
    for (size_t i = firstUnread; i < rows.size(); ++i) {
      EXPECT_NE(rows[i].find(",,,0.00,"), std::string::npos) << rows[i];  // no width
      EXPECT_NE(rows[i].find(c.reason), std::string::npos) << rows[i];
    }
  }
}

}  // namespace
}  // namespace glyfrule
