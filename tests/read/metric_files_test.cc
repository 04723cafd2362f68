// The font-metric files: the unit conversions, and the whole file for a
// few characters that need names, with one not read.
#include "read/metric_files.h"

#include <gtest/gtest.h>

#include "glyfrule/version.h"

namespace glyfrule {
namespace {

// Both units scale a dot count by a fixed factor over the point size: dots * 240 / points for AFM
// and dots * 6350 / points for lj4. So 2000 dots at 218 points give 2201.83 and 58256.88, which
// round to 2202 and 58257. Small sizes with many dots check that large results hold, and 0 dots
// must stay 0.
TEST(MetricUnitsTest, ConvertWholeDotsAndRoundHalfUp) {
  struct Case {
    int dots, points, afm, lj4;
  } cases[] = {
      {25, 10, 600, 15875},  // a dot is 24 AFM units and 635 lj4 units at 10 points
      {1, 10, 24, 635},
      {1, 7, 34, 907},       // 34.29 and 907.14
      {1, 96, 3, 66},        // 2.5 rounds up; 66.15
      {1, 16, 15, 397},      // 396.875
      {1, 20, 12, 318},      // 317.5 rounds up
      {0, 12, 0, 0},
      {1000, 1, 240000, 6350000},
      {2000, 218, 2202, 58257},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AfmUnits(c.dots, c.points), c.afm) << c.dots << " at " << c.points;
    EXPECT_EQ(GroffUnits(c.dots, c.points), c.lj4) << c.dots << " at " << c.points;
  }
}

// The length limit is inclusive, so a name of exactly kMaxFontNameLength passes and one character
// more fails. Letters, digits, dots, hyphens and underscores are accepted; an empty name, a space
// and a slash are refused.
TEST(MetricNamesTest, FontNamesBothFilesCanHold) {
  EXPECT_TRUE(IsFontName("PCL4101"));
  EXPECT_TRUE(IsFontName("Times-Roman.v2_a"));
  EXPECT_TRUE(IsFontName(std::string(kMaxFontNameLength, 'x')));
  EXPECT_FALSE(IsFontName(std::string(kMaxFontNameLength + 1, 'x')));
  EXPECT_FALSE(IsFontName(""));
  EXPECT_FALSE(IsFontName("Times Roman"));
  EXPECT_FALSE(IsFontName("T/R"));
  JobSettings job;
  // With no font number set the default is the bare prefix; once set, the number is appended as it
  // stands.
  EXPECT_EQ(DefaultFontName(job), "PCL");
  job.fontNumber = "4101";
  EXPECT_EQ(DefaultFontName(job), "PCL4101");
}

// Rows shared by the tests below, which pick them by index: 0 space, 1 apostrophe, 2 hyphen, 3
// "A", 4 underscore, 5 tilde. Reordering the codes would move the boxes and the unread row to
// other characters.
std::vector<CharacterReading> Sample() {
  std::vector<CharacterReading> rows;
  for (int code : {' ', '\'', '-', 'A', '_', '~'}) {
    CharacterReading c;
    c.code = static_cast<uint8_t>(code);
    c.ok = true;
    // Widths run from 20 to 25 dots, one value per row, so a width written for the wrong character
    // shows up in the expected text.
    c.widthDots = 20 + static_cast<int>(rows.size());
    c.estimate = c.widthDots + 0.3;  // never written: the whole dots are the truth
    c.page = 1;
    rows.push_back(c);
  }
  // The row keeps its width of 24 dots, yet neither file may list the character: unread rows
  // appear only in a comment.
  rows[4].ok = false;
  // The line break is deliberate. Both formats are read line by line, so the reason must come out
  // on one comment line, with a space in place of the break.
  rows[4].reason = "its end is hidden under the rules\nof units 150 to 151";
  // At 12 points a dot is 20 units of 1/1000 em; boxes round to the unit.
  auto shown = [](double l, double b, double r, double t) {
    // The coordinates go in as left, bottom, right, top, the order of an AFM B entry, followed by
    // the four flags that say each side is shown.
    InkBox box{l, b, r, t, true, true, true, true, ""};
    return box;
  };
  // At 20 units a dot this becomes 50 240 102 392; 12.02 dots are 240.4 units, rounded down.
  rows[1].box = shown(2.5, 12.02, 5.1, 19.6);    // the apostrophe, high above the baseline
  rows[2].box = shown(0.9, 5, 8.04, 7.5);
  rows[3].box = shown(-0.3, -0.2, 22.1, 21.4);  // "A" overhangs its pen
  // Two sides are not enough for a box, so the tilde is written as 0 0 0 0 and named in a comment,
  // while its width is still given.
  rows[5].box.topShown = rows[5].box.bottomShown = true;  // "~": its sides hidden
  rows[5].box.top = 12, rows[5].box.bottom = 9;
  rows[5].box.hidden = "left, right";
  return rows;
}

JobSettings Job() {
  JobSettings job;
  job.pointSize = 12;
  job.fontNumber = "4101";
  job.strokeWeight = 3;
  job.italic = true;
  return job;
}

// The whole text is compared, so line order and spacing count too. Five of the six rows are
// listed, and FontBBox spans the measured boxes, here the same as that of "A". The space has no
// ink and no hidden sides, so its zero box gets no comment.
TEST(FormatAfmTest, WholeDotWidthsInThousandthsOfAnEm) {
  EXPECT_EQ(FormatAfm(Sample(), Job(), "Serif-12"),
            std::string("StartFontMetrics 4.1\n"
                        "Comment Widths read by glyfrule-read ") + kVersion +
                " from measuring sheets printed at 300 dpi: 12 points, typeface 4101, stroke "
                "weight 3, italic\n"
                "Comment Each width is the ruler's whole-dot reading, the dots the printer moves by;\n"
                "Comment one dot is 20.000 units of 1/1000 em at 12 points\n"
                "Comment Each box is the ink the rows show, to about a dot; a box the rules hide is\n"
                "Comment given as 0 0 0 0 and named below\n"
                "Comment Not read: 95 (underscore): its end is hidden under the rules of units 150 to 151\n"
                "Comment Box not measured: 126 (asciitilde): left, right hidden\n"
                "FontName Serif-12\n"
                "FullName Serif-12 Bold Italic\n"
                "FamilyName Serif-12\n"
                "Weight Bold\n"
                "Comment The sheets do not measure the italic angle\n"
                "EncodingScheme FontSpecific\n"
                "IsFixedPitch false\n"
                "FontBBox -6 -4 442 428\n"
                "StartCharMetrics 5\n"
                "C 32 ; WX 400 ; N space ; B 0 0 0 0 ;\n"
                "C 39 ; WX 420 ; N quotesingle ; B 50 240 102 392 ;\n"
                "C 45 ; WX 440 ; N hyphen ; B 18 100 161 150 ;\n"
                "C 65 ; WX 460 ; N A ; B -6 -4 442 428 ;\n"
                "C 126 ; WX 500 ; N asciitilde ; B 0 0 0 0 ;\n"
                "EndCharMetrics\n"
                "EndFontMetrics\n");
}

// At 10 points a dot is 24 units: a top of 29 dots gives 696, and the bottom of "p" at -9.1 dots
// gives -218.4, rounded to -218.
TEST(FormatAfmTest, HeightsFromTheirLettersWhereTheirSideIsShown) {
  // H, x, d and p give the cap height, x-height, ascender and descender,
  // each from its own side even where the others are hidden; an upright
  // medium font leans by 0.
  std::vector<CharacterReading> rows;
  for (int code : {'H', 'd', 'p', 'x'}) {
    CharacterReading c;
    c.code = static_cast<uint8_t>(code);
    c.ok = true;
    c.widthDots = 30;
    c.box.top = 29, c.box.bottom = code == 'p' ? -9.1 : 0;
    // Hiding the top of "d" takes away the only source of the ascender, so that line must be left
    // out.
    c.box.topShown = code != 'd';
    c.box.bottomShown = true;
    c.box.hidden = "left, right";
    rows.push_back(c);
  }
  JobSettings job;
  job.pointSize = 10;
  const std::string afm = FormatAfm(rows, job, "M");
  EXPECT_NE(afm.find("\nFullName M\nFamilyName M\nWeight Medium\nItalicAngle 0\n"), std::string::npos) << afm;
  // The searched lines are adjacent, which also proves that no Ascender line stands between
  // XHeight and Descender. With left and right hidden in every row, no box is whole and FontBBox
  // stays at zeros.
  EXPECT_NE(afm.find("\nFontBBox 0 0 0 0\nCapHeight 696\nXHeight 696\nDescender -218\nStartCharMetrics 4\n"),
            std::string::npos)
      << afm;
}

TEST(FormatAfmTest, AFontWhoseWidthsAreAllAlikeIsFixedPitch) {
  std::vector<CharacterReading> rows = Sample();
  for (CharacterReading& c : rows) c.widthDots = 25;
  // If unread rows counted, 7 beside 25 would make the font proportional.
  rows[2].widthDots = 7;
  rows[2].ok = false;  // an unread width does not count
  EXPECT_NE(FormatAfm(rows, Job(), "M").find("\nIsFixedPitch true\n"), std::string::npos);
}

// Widths are dots * 6350 / 12 here: the apostrophe's 21 dots give 11112.5, rounded up to 11113,
// and its code is 87296 + 39 = 87335. A line holding only a name and a double quote is a second
// name for the character above it.
TEST(FormatGroffFontTest, SelectsTheSheetsFontAndGivesWidthsAt300Units) {
  // PC-8 is symbol set 341: codes are 341 * 256 + the character.
  EXPECT_EQ(FormatGroffFont(Sample(), Job(), "SR"),
            std::string("# Widths read by glyfrule-read ") + kVersion +
                " from measuring sheets printed at 300 dpi: 12 points, typeface 4101, stroke "
                "weight 3, italic\n"
                "# Each width is the ruler's whole-dot reading at 12 points, in units of 1/300 "
                "inch at 25400 quarter points; the sheets measure no heights\n"
                "# They hold for jobs at 300 units an inch: use the DESC of res 300 that "
                "glyfrule-read --groff-dir writes beside it\n"
                "# Not read: 95 (underscore): its end is hidden under the rules of units 150 to 151\n"
                "name SR\n"
                "spacewidth 10583\n"
                "pcltypeface 4101\n"
                "pclproportional 1\n"
                "pclweight 3\n"
                "pclstyle 1\n"
                "charset\n"
                "aq\t11113\t0\t87335\n"
                "'\t\"\n"
                "hy\t11642\t0\t87341\n"
                "-\t\"\n"
                "A\t12171\t0\t87361\n"
                "ti\t13229\t0\t87422\n"
                "~\t\"\n");
}

TEST(FormatGroffFontTest, AnUnreadSpaceLeavesTheSpaceWidthOut) {
  std::vector<CharacterReading> rows = Sample();
  rows[0].ok = false;
  rows[0].reason = "the end mark is hidden";
  const std::string font = FormatGroffFont(rows, Job(), "SR");
  // The search covers the whole file, so the word may not appear even in a comment.
  EXPECT_EQ(font.find("spacewidth"), std::string::npos);
  EXPECT_NE(font.find("# Not read: 32 (space): the end mark is hidden\n"), std::string::npos);
}

}  // namespace
}  // namespace glyfrule
