#include "render/escapement.h"

#include <gtest/gtest.h>

#include "render/page_geometry.h"

namespace glyfrule {
namespace {

TEST(EscapementTest, RoundsHalfUpExactly) {
  struct Case {
    long advance;
    int quarters;
    int upem;
    int whole;
    double exact;
  } cases[] = {
      // 10 points at 300 dpi on a 1000-unit em: advance / 24 dots.
      {12, 40, 1000, 1, 0.5},        // exactly one half goes up
      {564, 40, 1000, 24, 23.5},     // FreeSerif's "+"
      {11, 40, 1000, 0, 11 / 24.0},
      {36, 40, 1000, 2, 1.5},
      {1479, 40, 2048, 30, 1479 * 10 * 300 / (72.0 * 2048)},
      {512, 48, 2048, 13, 12.5},     // 12 points: half up again
      {0, 40, 1000, 0, 0},
      {500, 41, 1000, 21, 500 * 10.25 * 300 / 72000.0},  // 10.25 points
  };
  for (const Case& c : cases) {
    const Escapement e = EscapementOf(c.advance, c.quarters, c.upem);
    EXPECT_EQ(e.wholeDots, c.whole) << c.advance << "/" << c.upem;
    EXPECT_DOUBLE_EQ(e.exactDots, c.exact) << c.advance << "/" << c.upem;
  }
  // An em of 0 must give 0 dots, not a division by zero.
  EXPECT_EQ(EscapementOf(100, 40, 0).wholeDots, 0);
}

TEST(EscapementTest, UnitAdvanceRoundsHalfUpToTheUnit) {
  struct Case {
    long advance;  // on a 1000-unit em at 10 points: advance / 24 dots
    int unitsPerInch;
    double dots;
  } cases[] = {
      {564, 300, 24},      // 23.5: half up to a whole dot, as wholeDots
      {564, 600, 23.5},    // 47 units exactly
      {564, 1200, 23.5},
      {564, 150, 24},      // 11.75 units: 12
      {444, 1200, 18.5},   // 18.5 dots: the serif "e" of 10 points
      {443, 1200, 18.5},   // 73.83 quarter dots: 74
      {441, 1200, 18.5},   // 73.5 quarter dots: half up to 74
      {440, 1200, 18.25},  // 73.33 quarter dots: 73
      {13, 7200, 13 / 24.0},  // 13 units of 1/7200 inch exactly
      {0, 1200, 0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(UnitAdvanceDots(EscapementOf(c.advance, 40, 1000), c.unitsPerInch), c.dots)
        << c.advance << " at " << c.unitsPerInch;
  EXPECT_EQ(UnitAdvanceDots(EscapementOf(564, 40, 1000), 0), 0);
  EXPECT_EQ(UnitAdvanceDots(Escapement{}, 300), 0);
}

// Four times the size, rounded half up: 10.125 gives 40.5 and so 41, 0.1 gives 0.4 and so 0.
// Negative sizes give 0.
TEST(EscapementTest, QuarterPoints) {
  EXPECT_EQ(QuarterPoints(10), 40);
  EXPECT_EQ(QuarterPoints(10.1), 40);
  EXPECT_EQ(QuarterPoints(10.125), 41);
  EXPECT_EQ(QuarterPoints(0.25), 1);
  EXPECT_EQ(QuarterPoints(0.1), 0);
  EXPECT_EQ(QuarterPoints(-3), 0);
}

TEST(PageGeometryTest, TextLengthAndPaper) {
  EXPECT_EQ(DefaultTextLines(GeometryOf(Paper::kLetter), 150, 50), 60);
  EXPECT_EQ(DefaultTextLines(GeometryOf(Paper::kA4), 150, 50), 64);
  // Eight lines an inch are 37.5 dots each, and 80 of them fill the same 3000 dots as 60 lines of
  // 50.
  EXPECT_EQ(DefaultTextLines(GeometryOf(Paper::kLetter), 150, 300.0 / 8), 80);
  EXPECT_EQ(DefaultTextLines(GeometryOf(Paper::kLetter), 150, 0), 0);
  Paper p;
  EXPECT_TRUE(ParsePaper("A4", &p));
  EXPECT_EQ(p, Paper::kA4);
  EXPECT_TRUE(ParsePaper("Letter", &p));
  EXPECT_EQ(p, Paper::kLetter);
  EXPECT_FALSE(ParsePaper("legal", &p));
}

}  // namespace
}  // namespace glyfrule
