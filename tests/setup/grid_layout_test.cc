/*
 * Checks the layout arithmetic of the grid: ruler units and rule widths, the split of characters
 * 32 to 126 into pages, and the position of a row. The page tests run DeriveMetrics first, as
 * PrintedPages takes both the settings and the metrics made from them.
 */
#include "setup/grid_layout.h"

#include <gtest/gtest.h>

#include "setup/derive_metrics.h"

namespace glyfrule {
namespace {

TEST(GridLayout, FirstUnitAndRuleWidths) {
  EXPECT_EQ(FirstUnit({.rowLength = 25, .rulerTop = 95}), 5);
  EXPECT_EQ(FirstUnit({.rowLength = 23, .rulerTop = 100}), 10);
  EXPECT_EQ(UnitRuleWidth(10), 6);
  EXPECT_EQ(UnitRuleWidth(50), 6);
  EXPECT_EQ(UnitRuleWidth(15), 4);
  EXPECT_EQ(UnitRuleWidth(7), 1);
}

TEST(PrintedPages, SplitsTheCharactersAsThePointSizeDemands) {
  const struct {
    uint16_t pointSize;
    bool firstPageOnly;
    // A page takes rowsPerPage + 1 characters: size 10 has 48, so 32 to 80 is 49 of them and the
    // last page gets the other 46.
    std::vector<std::pair<int, int>> pages;  // first pages, then the last
  } cases[] = {
      {10, false, {{32, 80}, {81, 126}}},
      {10, true, {{32, 80}}},
      {1, false, {{32, 126}}},
      {4, false, {{32, 122}, {123, 126}}},
      {17, false, {{32, 63}, {64, 95}, {96, 126}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointSize);
    JobSettings s{.pointSize = c.pointSize, .firstPageOnly = c.firstPageOnly};
    const std::vector<PageRange> pages = PrintedPages(s, DeriveMetrics(s));
    // Stops here on a wrong count, before the loop could index past the shorter list.
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].firstChar, c.pages[i].first);
      EXPECT_EQ(pages[i].lastChar, c.pages[i].second);
      EXPECT_EQ(pages[i].pageNumber, i + 1);
    }
  }
}

TEST(PrintedPages, LargeSizesGiveShortPages) {
  const struct {
    uint16_t pointSize;
    std::size_t count;
    // First character of the last page: at size 72, 13 pages of 7 take 91 characters, and 32 + 91
    // is 123.
    int lastFirst;
  } cases[] = {{72, 14, 123}, {136, 48, 126}, {170, 48, 126}, {171, 95, 126}, {218, 95, 126}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointSize);
    JobSettings s{.pointSize = c.pointSize};
    const std::vector<PageRange> pages = PrintedPages(s, DeriveMetrics(s));
    ASSERT_EQ(pages.size(), c.count);
    EXPECT_EQ(pages.back().firstChar, c.lastFirst);
    EXPECT_EQ(pages.back().lastChar, 126);
  }
}

TEST(RowY, FirstRowLiesAtTwoLineHeights) {
  const GridMetrics m{.lineHeight = 56};
  EXPECT_EQ(RowY(m, 1), 112);
  // Row n lies at (n + 1) * lineHeight, so this is 50 * 56.
  EXPECT_EQ(RowY(m, 49), 2800);
}

}  // namespace
}  // namespace glyfrule
