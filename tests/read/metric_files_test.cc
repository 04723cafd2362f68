// The font-metric files: the unit conversions, and the whole file for a
// few characters that need names, with one not read.
#include "read/metric_files.h"

#include <gtest/gtest.h>

#include "glyfrule/version.h"

namespace glyfrule {
namespace {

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

TEST(MetricNamesTest, FontNamesBothFilesCanHold) {
  EXPECT_TRUE(IsFontName("PCL4101"));
  EXPECT_TRUE(IsFontName("Times-Roman.v2_a"));
  EXPECT_TRUE(IsFontName(std::string(kMaxFontNameLength, 'x')));
  EXPECT_FALSE(IsFontName(std::string(kMaxFontNameLength + 1, 'x')));
  EXPECT_FALSE(IsFontName(""));
  EXPECT_FALSE(IsFontName("Times Roman"));
  EXPECT_FALSE(IsFontName("T/R"));
  JobSettings job;
  EXPECT_EQ(DefaultFontName(job), "PCL");
  job.fontNumber = "4101";
  EXPECT_EQ(DefaultFontName(job), "PCL4101");
}

std::vector<CharacterReading> Sample() {
  std::vector<CharacterReading> rows;
  for (int code : {' ', '\'', '-', 'A', '_', '~'}) {
    CharacterReading c;
    c.code = static_cast<uint8_t>(code);
    c.ok = true;
    c.widthDots = 20 + static_cast<int>(rows.size());
    c.estimate = c.widthDots + 0.3;  // never written: the whole dots are the truth
    c.page = 1;
    rows.push_back(c);
  }
  rows[4].ok = false;
  rows[4].reason = "its end is hidden under the rules\nof units 150 to 151";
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

TEST(FormatAfmTest, WholeDotWidthsInThousandthsOfAnEm) {
  EXPECT_EQ(FormatAfm(Sample(), Job(), "Serif-12"),
            std::string("StartFontMetrics 4.1\n"
                        "Comment Widths read by glyfrule-read ") + kVersion +
                " from measuring sheets printed at 300 dpi: 12 points, typeface 4101, stroke "
                "weight 3, italic\n"
                "Comment Each width is the ruler's whole-dot reading, the dots the printer moves by;\n"
                "Comment one dot is 20.000 units of 1/1000 em at 12 points\n"
                "Comment The sheets do not measure bounding boxes: they are given as 0 0 0 0\n"
                "Comment Not read: 95 (underscore): its end is hidden under the rules of units 150 to 151\n"
                "FontName Serif-12\n"
                "EncodingScheme FontSpecific\n"
                "IsFixedPitch false\n"
                "FontBBox 0 0 0 0\n"
                "StartCharMetrics 5\n"
                "C 32 ; WX 400 ; N space ; B 0 0 0 0 ;\n"
                "C 39 ; WX 420 ; N quotesingle ; B 0 0 0 0 ;\n"
                "C 45 ; WX 440 ; N hyphen ; B 0 0 0 0 ;\n"
                "C 65 ; WX 460 ; N A ; B 0 0 0 0 ;\n"
                "C 126 ; WX 500 ; N asciitilde ; B 0 0 0 0 ;\n"
                "EndCharMetrics\n"
                "EndFontMetrics\n");
}

TEST(FormatAfmTest, AFontWhoseWidthsAreAllAlikeIsFixedPitch) {
  std::vector<CharacterReading> rows = Sample();
  for (CharacterReading& c : rows) c.widthDots = 25;
  rows[2].widthDots = 7;
  rows[2].ok = false;  // an unread width does not count
  EXPECT_NE(FormatAfm(rows, Job(), "M").find("\nIsFixedPitch true\n"), std::string::npos);
}

TEST(FormatGroffFontTest, SelectsTheSheetsFontAndGivesLj4Widths) {
  // PC-8 is symbol set 341: codes are 341 * 256 + the character.
  EXPECT_EQ(FormatGroffFont(Sample(), Job(), "SR"),
            std::string("# Widths read by glyfrule-read ") + kVersion +
                " from measuring sheets printed at 300 dpi: 12 points, typeface 4101, stroke "
                "weight 3, italic\n"
                "# Each width is the ruler's whole-dot reading at 12 points, in units of 1/1200 "
                "inch at 6350 quarter points; the sheets measure no heights\n"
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
  EXPECT_EQ(font.find("spacewidth"), std::string::npos);
  EXPECT_NE(font.find("# Not read: 32 (space): the end mark is hidden\n"), std::string::npos);
}

}  // namespace
}  // namespace glyfrule
