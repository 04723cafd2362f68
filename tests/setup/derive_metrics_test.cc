/*
 * Checks how the point size and an optional row length turn into the dot measures, rows and page
 * count of the grid. A table pins exact results, a sweep over sizes 1 to 218 checks the limits
 * they must stay in, and a third test fixes the row length to see what still follows the point
 * size. The last test covers the rounding helper.
 */
#include "setup/derive_metrics.h"

#include <gtest/gtest.h>

namespace glyfrule {
namespace {

TEST(DeriveMetrics, GivesEachPointSizeItsGrid) {
  const struct {
    // For size 10: 10 * 25 / 6 is 41 dots rounded down, the line is 15 dots higher at 56, and 95
    // characters at 48 + 1 a page need 2 pages.
    uint16_t pointSize, pointDots, rowLength, rulerTop, lineHeight, rowsPerPage;
    uint8_t pageCount;
  } cases[] = {
      {1, 4, 480, 5, 19, 149, 1},       {6, 25, 76, 30, 40, 69, 2},
      {8, 33, 58, 40, 48, 57, 2},       {10, 41, 46, 50, 56, 48, 2},
      {12, 50, 38, 60, 65, 41, 3},      {14, 58, 33, 70, 73, 36, 3},
      {17, 70, 27, 85, 85, 31, 3},      {18, 75, 25, 95, 90, 29, 4},
      {19, 79, 24, 100, 94, 27, 4},     {24, 100, 19, 125, 115, 22, 5},
      {29, 120, 16, 150, 135, 18, 5},   {36, 150, 12, 200, 165, 14, 7},
      {48, 200, 9, 265, 215, 10, 9},    {72, 300, 6, 400, 315, 6, 14},
      {113, 470, 4, 600, 485, 2, 32},   {144, 600, 3, 800, 615, 1, 48},
      {170, 708, 2, 1200, 723, 1, 48},  {171, 712, 2, 1200, 727, 0, 95},
      {218, 908, 2, 1200, 923, 0, 95},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointSize);
    JobSettings s;
    s.pointSize = c.pointSize;
    const GridMetrics m = DeriveMetrics(s);
    EXPECT_EQ(m.pointDots, c.pointDots);
    EXPECT_EQ(m.rowLength, c.rowLength);
    EXPECT_EQ(m.rulerTop, c.rulerTop);
    EXPECT_EQ(m.lineHeight, c.lineHeight);
    EXPECT_EQ(m.rowsPerPage, c.rowsPerPage);
    EXPECT_EQ(m.pageCount, c.pageCount);
  }
}

TEST(DeriveMetrics, EveryPrintableSizeKeepsTheGridOnThePage) {
  for (uint16_t p = 1; p <= 218; ++p) {
    SCOPED_TRACE(p);
    JobSettings s;
    s.pointSize = p;
    const GridMetrics m = DeriveMetrics(s);
    const unsigned band = unsigned(m.rowLength) * m.pointDots * 10;
    EXPECT_GE(band, 12000u);
    EXPECT_LE(band, 19200u);
    EXPECT_LE(unsigned(m.rulerTop) * m.rowLength, 2400u);
    EXPECT_EQ(m.rulerTop % 5, 0);
    // Integer division rounded up; rowsPerPage is one less than the characters a page takes, so 0
    // still means one a page and 95 pages.
    EXPECT_EQ(m.pageCount, (95 + m.rowsPerPage) / (m.rowsPerPage + 1));
  }
}

TEST(DeriveMetrics, KeepsAGivenRowLength) {
  const struct {
    // The top is 2400 / rowLength cut to a multiple of 5: 46 gives 52, then 50, while 481 gives 4,
    // then 0.
    uint16_t rowLength, rulerTop;
  } cases[] = {{10, 240}, {46, 50}, {100, 20}, {480, 5}, {481, 0}, {65535, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rowLength);
    JobSettings s;
    s.rowLength = c.rowLength;
    const GridMetrics m = DeriveMetrics(s);
    EXPECT_EQ(m.rowLength, c.rowLength);
    EXPECT_EQ(m.rulerTop, c.rulerTop);
    EXPECT_EQ(m.pointDots, 41);  // still from the point size
    EXPECT_EQ(m.lineHeight, 56);
  }
}

TEST(CeilDiv, StepsAwayFromZeroUnlessExact) {
  EXPECT_EQ(CeilDiv(95, 49), 2);
  EXPECT_EQ(CeilDiv(95, 19), 5);
  EXPECT_EQ(CeilDiv(95, 1), 95);
  EXPECT_EQ(CeilDiv(95, 2), 48);
  // -3.5 goes to -4, where a plain ceiling would give -3.
  EXPECT_EQ(CeilDiv(-7, 2), -4);
  EXPECT_EQ(CeilDiv(0.5, 1), 1);
  EXPECT_EQ(CeilDiv(-6, 3), -2);
}

}  // namespace
}  // namespace glyfrule
