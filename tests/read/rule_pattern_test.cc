// The model's rules as a pattern, and its placing on a column profile.
#include "read/rule_pattern.h"

#include <gtest/gtest.h>

#include "read/profile_file.h"
#include "setup/derive_metrics.h"

namespace glyfrule {
namespace {

SheetModel Model(uint16_t rowLength) {
  JobSettings s;
  s.rowLength = rowLength;
  s.firstPageOnly = true;
  const GridMetrics m = DeriveMetrics(s);
  return BuildSheetModel(s, m, PrintedPages(s, m)[0]);
}

TEST(RuleCellsTest, CountsOverlappingRulesOnceAndClippedOnesAsPaper) {
  // Units 4 dots apart: the 6-dot rule of unit 10 covers unit 11's, and
  // unit 600's at x = 2400 lies off the logical page.
  const std::vector<PatternCell> cells = RuleCells(Model(4));
  double ink = 0;
  for (const PatternCell& c : cells) ink += c.inkDots;
  double printed = 0;
  for (int X = 0; X < 2400; ++X) {
    bool covered = X < kLeftEdgeWidth;
    for (int u = 10; u < 600; ++u) covered |= X >= 4 * u && X < 4 * u + UnitRuleWidth(u);
    printed += covered;
  }
  EXPECT_DOUBLE_EQ(ink, printed);
  EXPECT_EQ(cells.back().unit, -1);   // paper past the ruler's end
  EXPECT_EQ(cells[cells.size() - 2].unit, 599);
  for (size_t i = 1; i < cells.size(); ++i) EXPECT_DOUBLE_EQ(cells[i].lo, cells[i - 1].hi);
}

/// The profile a clean scan at `s` px per dot with the left edge at
/// `edge` px gives, `units` of the rules left out (-1: the left edge),
/// `width` px of it kept, every rule `flank` px wider each side.
std::vector<float> Profile(const SheetModel& m, double edge, double s, const std::vector<int>& lost, int width,
                           double flank) {
  std::vector<float> p(width, 0.f);
  for (const ModelRule& r : m.rules) {
    if (r.clipped || std::find(lost.begin(), lost.end(), r.unit) != lost.end()) continue;
    const double lo = edge + r.x * s - flank, hi = edge + (r.x + r.width) * s + flank;
    for (int x = 0; x < width; ++x) {
      const double a = std::max<double>(x, lo), b = std::min<double>(x + 1, hi);
      if (b > a) p[x] = std::min(1.f, p[x] + static_cast<float>(b - a));
    }
  }
  // Text that darkens every column a little.
  for (float& v : p) v += 0.03f;
  return p;
}

struct PlacingCase {
  const char* name;
  uint16_t rowLength;
  double scale;          // px per dot; sighted as 1 % less
  std::vector<int> lost; // rules the scan lost
  int width;             // px of the page the scan holds
  double flank = 0;      // px of blur each side of a rule that reads as whole ink
};

class PlacesThePattern : public testing::TestWithParam<PlacingCase> {};

TEST_P(PlacesThePattern, AtItsEdgeWhateverIsLost) {
  // The edge lost at 48 points once made unit 10 pass for it, ten units
  // off; a lost heavy rule or a cut margin must not move the ruler.
  const PlacingCase& c = GetParam();
  const SheetModel m = Model(c.rowLength);
  const double edge = 75.3 * c.scale;
  const std::vector<float> profile = Profile(m, edge, c.scale, c.lost, c.width, c.flank);
  PatternPlacing p;
  ASSERT_TRUE(PlaceRulePattern(profile, RuleCells(m), c.rowLength, 0.99 * c.scale, 0.02, &p));
  // Within a dot or so at either end: the fine fit's windows, two dots
  // beside each rule, take it from there.
  EXPECT_NEAR(p.edgeX, edge, 1.5 * c.scale);
  EXPECT_NEAR(p.edgeX + 2400 * p.pixelsPerDot, edge + 2400 * c.scale, 1.5 * c.scale);
  EXPECT_GT(p.explained(), 0.9);
  EXPECT_GE(p.leadDots, 4.0);  // a wrong unit costs at least a heavy rule's ink
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, PlacesThePattern,
    testing::Values(PlacingCase{"Clean", 46, 1.0, {}, 2550},
                    PlacingCase{"EdgeLost", 9, 1.0, {0}, 2550},
                    PlacingCase{"EdgeAndTenLost", 9, 2.0, {0, 10}, 5100},
                    PlacingCase{"HeavyRuleLost", 19, 1.0, {25}, 2550},
                    PlacingCase{"RightMarginCut", 30, 1.0, {}, 1700},
                    PlacingCase{"FourDotUnits", 4, 2.0, {}, 5100},
                    PlacingCase{"LongUnits", 120, 1.0, {}, 2550},
                    // A page of faint small type, whose ink is solid at a
                    // grey: a blurred pixel each side of every rule reaches
                    // it, and 1-dot rules show 2.6 dots, more than toner spreads.
                    PlacingCase{"BlurredFlanks", 120, 1.0, {}, 2550, 0.8},
                    PlacingCase{"BlurredFlanksShortUnits", 19, 1.0, {}, 2550, 0.8}),
    [](const testing::TestParamInfo<PlacingCase>& info) { return std::string(info.param.name); });

TEST(PlaceRulePatternTest, PlacesARulerWhoseRulesShowWiderThanPrinted) {
  // A FreeMono 4-point flatbed scan, once refused whole: its rules show
  // 1.4 to 1.7 dots wider than printed, so only 73 % of the ruler's ink
  // was taken as explained, at its right place.
  JobSettings s;
  s.pointSize = 4;
  s.firstPageOnly = true;
  const GridMetrics m = DeriveMetrics(s);
  ASSERT_EQ(m.rowLength, 120);
  const SheetModel model = BuildSheetModel(s, m, PrintedPages(s, m)[0]);
  const std::vector<float> profile = test::LoadProfile("free_mono_columns_4pt_flatbed.txt").ink;
  ASSERT_EQ(profile.size(), 2559u);
  PatternPlacing p;
  ASSERT_TRUE(PlaceRulePattern(profile, RuleCells(model), 120, 0.9993, 0.02, &p));
  EXPECT_NEAR(p.edgeX + kLeftEdgeWidth / 2.0 * p.pixelsPerDot, 76.1, 1.0);  // the leftmost rule sighted
  EXPECT_GT(p.explained(), 0.9);
  EXPECT_GE(p.leadDots, 4.0);
}

TEST(PlaceRulePatternTest, FailsWithNothingToPlace) {
  PatternPlacing p;
  EXPECT_FALSE(PlaceRulePattern({}, RuleCells(Model(46)), 46, 1.0, 0.02, &p));
  EXPECT_FALSE(PlaceRulePattern(std::vector<float>(2550, 0.f), {}, 46, 1.0, 0.02, &p));
}

}  // namespace
}  // namespace glyfrule
