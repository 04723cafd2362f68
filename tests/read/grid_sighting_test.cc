// The sighting's skew on pages whose rulers the scan blurs together.
#include <cmath>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "read/registration.h"
#include "read/synthetic_sheet.h"
#include "setup/derive_metrics.h"
#include "setup/grid_layout.h"
#include "support/case_names.h"

namespace glyfrule {
namespace {

struct SkewCase {
  const char* name;
  int points;              // 130: units 3 dots apart; 154 and up: 2; 96: 4
  test::Degradation scan;  // drawn at 1 px a dot (300 dpi)
};
void PrintTo(const SkewCase& c, std::ostream* os) { *os << c.name; }

class SightsTheSkew : public testing::TestWithParam<SkewCase> {};

TEST_P(SightsTheSkew, OfRulesRunTogether) {
  const SkewCase& c = GetParam();
  JobSettings s;
  s.pointSize = static_cast<uint16_t>(c.points);
  s.firstPageOnly = true;
  const GridMetrics m = DeriveMetrics(s);
  const PageRange range = PrintedPages(s, m)[0];
  PixOwner sheet = test::DrawSheet(m, range, 1, test::SyntheticWidths(m));
  PixOwner pix = test::Degrade(sheet.get(), c.scan);
  InkImage img;
  GridSighting g;
  std::string error;
  ASSERT_TRUE(MakeInkImage(pix.get(), &img, &error)) << error;
  ASSERT_TRUE(SightGrid(img, &g, &error)) << error;
  // Leptonica turns clockwise for a positive angle: a rule drifts left
  // down the page. Over the rules' height the skew found may drift a
  // rule by well under a pixel, or the column profile smears rules a few
  // pixels apart into one another and loses the thin edge.
  const double truth = -std::tan(c.scan.degrees * M_PI / 180);
  const double rulePixels = kRuleHeight * c.scan.scale;
  EXPECT_LT(std::abs(g.shear - truth) * rulePixels, 0.8) << "shear " << g.shear << ", truth " << truth;
  ASSERT_FALSE(g.columns.empty());
}

INSTANTIATE_TEST_SUITE_P(
    DenseRulers, SightsTheSkew,
    testing::Values(
        // Upright and clean, the hairlines 1 or 2 px of paper apart join
        // into one dark column with the text over it, whose centre the
        // text pulls about: 12 px of drift down the page, once.
        SkewCase{"ThreeDotUnitsClean", 130, {0.0, 1.0, 0, 0, 0}},
        SkewCase{"TwoDotUnitsClean", 154, {0.0, 1.0, 0, 0, 0}},
        SkewCase{"ThreeDotUnitsBlurredTurned", 130, {0.6, 1.0, 1, 6, 75}},
        SkewCase{"TwoDotUnitsBlurredTurnedBack", 180, {-0.8, 1.0, 1, 6, 75}},
        // At 200 dpi, blurred, units 4 dots apart make no peak of the
        // coarse sweep, only a shoulder of the large type's: the page
        // was not sighted at all.
        SkewCase{"FourDotUnitsAt200DpiTurned", 96, {0.4, 2.0 / 3, 1, 4, 0}},
        SkewCase{"TwoDotUnitsAt200Dpi", 218, {0.4, 2.0 / 3, 1, 4, 0}},
        // Rules that stand apart, as they always have.
        SkewCase{"TwelvePointsTurned", 12, {0.5, 1.0, 1, 4, 0}},
        SkewCase{"ThreeDotUnitsAt600Dpi", 130, {-0.5, 2.0, 1, 4, 0}}),
    test::CaseName());

}  // namespace
}  // namespace glyfrule
