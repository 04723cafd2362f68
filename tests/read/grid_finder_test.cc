// Finding the ruler where text darkens its light rules.
#include "read/grid_finder.h"

#include <gtest/gtest.h>

#include "read/synthetic_sheet.h"
#include "setup/derive_metrics.h"
#include "setup/grid_layout.h"

namespace glyfrule {
namespace {

TEST(SightRulerTest, LightRulesThatTextDarkensAreNotTakenForHeavyOnes) {
  // 6 points: the stems of a light monospaced font line up down the
  // page beside the rules of units 6 to 9 and make them look as heavy
  // as the rule of unit 5.
  JobSettings settings;
  settings.pointSize = 6;
  settings.firstPageOnly = true;
  const GridMetrics m = DeriveMetrics(settings);
  const PageRange page = PrintedPages(settings, m)[0];
  PixOwner sheet = test::DrawSheet(m, page, 1, test::SyntheticWidths(m));
  for (int u = 6; u <= 9; ++u)
    pixRasterop(sheet.get(), 75 + u * m.rowLength + 1, 150, 2, kRuleHeight, PIX_CLR, nullptr, 0, 0);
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

}  // namespace
}  // namespace glyfrule
