// Finding the ruler where text darkens its light rules.
#include "read/grid_finder.h"

#include <gtest/gtest.h>

#include "read/synthetic_sheet.h"
#include "setup/derive_metrics.h"
#include "setup/grid_layout.h"
#include "support/case_names.h"

namespace glyfrule {
namespace {

struct RulerCase {
  const char* name;
  std::vector<int> darkened;  // light rules that text makes look heavy
  std::vector<int> lost;      // light rules the scan lost
};

void PrintTo(const RulerCase& c, std::ostream* os) {
  *os << c.name << ": " << c.darkened.size() << " light rules darkened, " << c.lost.size()
      << " lost";
}

class SightsTheRuler : public testing::TestWithParam<RulerCase> {};

TEST_P(SightsTheRuler, WhateverTextDoesToItsLightRules) {
  // 6 points: the stems of a light monospaced font can line up down the
  // page beside the rules of units 6 to 9 and make them look as heavy as
  // the rule of unit 5; noise and blur can lose light rules.
  const RulerCase& c = GetParam();
  JobSettings settings;
  settings.pointSize = 6;
  settings.firstPageOnly = true;
  const GridMetrics m = DeriveMetrics(settings);
  const PageRange page = PrintedPages(settings, m)[0];
  PixOwner sheet = test::DrawSheet(m, page, 1, test::SyntheticWidths(m));
  for (int u : c.darkened)
    pixRasterop(sheet.get(), 75 + u * m.rowLength + 1, 150, 2, kRuleHeight, PIX_CLR, nullptr, 0, 0);
  for (int u : c.lost)
    pixRasterop(sheet.get(), 75 + u * m.rowLength, 150, 1, kRuleHeight, PIX_SET, nullptr, 0, 0);
  for (const test::Degradation& d : {test::Degradation{}, test::Degradation{1.5, 1.01, 1, 6, 75}}) {
    PixOwner scan = test::Degrade(sheet.get(), d);
    InkImage img;
    std::string error;
    ASSERT_TRUE(MakeInkImage(scan.get(), &img, &error)) << error;
    RulerSighting r;
    ASSERT_TRUE(SightRuler(img, &r, &error)) << error;
    EXPECT_EQ(r.firstUnit, FirstUnit(m));
    EXPECT_EQ(r.topUnit, m.rulerTop);
    EXPECT_NEAR(r.unitDots(), m.rowLength, 0.02 * m.rowLength);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rulers, SightsTheRuler,
    testing::Values(RulerCase{"Darkened", {6, 7, 8, 9}, {}},
                    RulerCase{"DarkenedAndLost", {6, 7, 8, 9}, {11, 12, 13, 16, 18, 19, 22, 23, 24, 26, 27}},
                    RulerCase{"Lost", {}, {6, 7, 8, 11, 12, 13, 14, 16, 17, 18, 21, 22, 23, 24, 26, 28, 29}}),
    test::CaseName());

}  // namespace
}  // namespace glyfrule
