// Registering pages of large type, whose rulers put a hairline every 2 or
// 3 dots, on scans too coarse to part the hairlines.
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

/// What is done to the page before the scan, besides the Degradation.
enum class Fault {
  kNone,
  kEdgeMoved,          // the left edge printed a dot right of x = 0, as no rule of the ruler stands
  kProfileAUnitLeft,   // the sighting's column profile shifted a unit left of the page
  kProfileFiveUnitsLeft,  // and five: the heavy rules' own spacing
};

struct DenseCase {
  const char* name;
  int points;             // 130: units 3 dots apart; 154 and up: 2
  test::Degradation scan; // drawn at 1 px a dot (300 dpi)
  Fault fault = Fault::kNone;
};
void PrintTo(const DenseCase& c, std::ostream* os) { *os << c.name; }

struct DensePage {
  SheetModel model;
  PixOwner pix;
  int width = 0, height = 0;  // as drawn
  double scaleX = 1, scaleY = 1;  // the resampler's, to whole pixels
};

DensePage Draw(const DenseCase& c) {
  JobSettings s;
  s.pointSize = static_cast<uint16_t>(c.points);
  s.firstPageOnly = true;
  const GridMetrics m = DeriveMetrics(s);
  const PageRange range = PrintedPages(s, m)[0];
  DensePage p;
  p.model = BuildSheetModel(s, m, range);
  PixOwner sheet = test::DrawSheet(m, range, 1, test::SyntheticWidths(m));
  p.width = static_cast<int>(pixGetWidth(sheet.get()));
  p.height = static_cast<int>(pixGetHeight(sheet.get()));
  if (c.fault == Fault::kEdgeMoved) {
    const int x = test::kSheetOriginX, y = test::kSheetOriginY - 1;
    pixRasterop(sheet.get(), x, y, kLeftEdgeWidth, kRuleHeight + 2, PIX_SET, nullptr, 0, 0);
    pixRasterop(sheet.get(), x + 1, y, kLeftEdgeWidth, kRuleHeight + 2, PIX_CLR, nullptr, 0, 0);
  }
  p.pix = test::Degrade(sheet.get(), c.scan);
  p.scaleX = static_cast<double>(pixGetWidth(p.pix.get())) / p.width;
  p.scaleY = static_cast<double>(pixGetHeight(p.pix.get())) / p.height;
  return p;
}

/// Where sheet dot (X, Y) lands on the scan: turned about the page's
/// centre (clockwise for a positive angle, as Leptonica turns) and
/// resampled.
void Truth(const DenseCase& c, const DensePage& p, double X, double Y, double* px, double* py) {
  const double x = test::kSheetOriginX + X, y = test::kSheetOriginY + Y;
  const double cx = p.width / 2.0, cy = p.height / 2.0, t = c.scan.degrees * M_PI / 180;
  *px = (cx + (x - cx) * std::cos(t) - (y - cy) * std::sin(t)) * p.scaleX;
  *py = (cy + (x - cx) * std::sin(t) + (y - cy) * std::cos(t)) * p.scaleY;
}

/// Sights `page` and registers it, with the sighting's profile shifted a
/// unit where the case says so.
bool Register(const DenseCase& c, const DensePage& page, PageFit* fit, std::string* error) {
  InkImage img;
  GridSighting g;
  if (!MakeInkImage(page.pix.get(), &img, error) || !SightGrid(img, &g, error)) return false;
  if (c.fault == Fault::kProfileAUnitLeft || c.fault == Fault::kProfileFiveUnitsLeft) {
    // The page's ink units left of where it stands: any placing the
    // profile explains puts every rule's window that far off.
    const int units = c.fault == Fault::kProfileAUnitLeft ? 1 : 5;
    const long unit = std::lround(units * page.model.metrics.rowLength * g.pixelsPerDotY);
    g.profile.erase(g.profile.begin(), g.profile.begin() + unit);
  }
  return RegisterPage(img, g, page.model, RulerWitness::kLabelLine, fit, error);
}

class RegistersADenseRuler : public testing::TestWithParam<DenseCase> {};

TEST_P(RegistersADenseRuler, WhereTheSheetLies) {
  const DenseCase& c = GetParam();
  const DensePage p = Draw(c);
  PageFit fit;
  std::string error;
  ASSERT_TRUE(Register(c, p, &fit, &error)) << error;
  // A unit is 2 or 3 dots: the map must hold to well under one across
  // the ruler, or a row's end is read against the wrong unit.
  const double perDot = c.scan.scale;
  for (double X : {0.0, 1200.0, 2300.0})
    for (double Y : {0.0, 1450.0, 2900.0}) {
      double fx, fy, tx, ty;
      fit.frame.ToPixel(X, Y, &fx, &fy);
      Truth(c, p, X, Y, &tx, &ty);
      EXPECT_NEAR(fx, tx, 0.4 * perDot) << "x at dot (" << X << ", " << Y << ")";
      EXPECT_NEAR(fy, ty, 1.0 * perDot) << "y at dot (" << X << ", " << Y << ")";
    }
  EXPECT_LT(fit.residualDots, 0.6 / std::min(1.0, perDot));
}

INSTANTIATE_TEST_SUITE_P(
    At300DpiAndBelow, RegistersADenseRuler,
    testing::Values(
        // As the printer drew it at 300 dpi, and scanned there: the
        // hairlines of units 3 and 2 dots apart leave one or two pixels
        // of paper between them, then none clear of the blur.
        // Sighted under a skew far off the page's, whose profile loses
        // the thin left edge and takes the first rule for the leftmost.
        DenseCase{"ThreeDotUnits", 130, {0.0, 1.0, 0, 0, 0}},
        DenseCase{"ThreeDotUnitsBlurredTurned", 130, {0.6, 1.0, 1, 6, 75}},
        DenseCase{"TwoDotUnits", 154, {0.0, 1.0, 0, 0, 0}},
        DenseCase{"TwoDotUnitsBlurredTurnedBack", 180, {-0.8, 1.0, 1, 6, 75}},
        DenseCase{"TwoDotUnitsAt200Dpi", 218, {0.4, 2.0 / 3, 1, 4, 0}},
        // Placed a unit off, each stretch's window still settles on its
        // own stretch; five units off, on the next heavy stretch, and
        // the rules' centres all move with the windows while the left
        // edge, clear of them, does not: the edge says by how much, and
        // the placing is moved to it.
        DenseCase{"ThreeDotUnitsPlacedAUnitOff", 130, {0.3, 1.0, 1, 4, 0}, Fault::kProfileAUnitLeft},
        DenseCase{"TwoDotUnitsPlacedAUnitOff", 154, {-0.3, 1.0, 1, 4, 0}, Fault::kProfileAUnitLeft},
        DenseCase{"ThreeDotUnitsPlacedFiveUnitsOff", 130, {0.3, 1.0, 1, 4, 0}, Fault::kProfileFiveUnitsLeft},
        DenseCase{"TwoDotUnitsPlacedFiveUnitsOff", 154, {-0.3, 1.0, 1, 4, 0}, Fault::kProfileFiveUnitsLeft}),
    test::CaseName());

TEST(RegistersADenseRulerTest, RefusesRulesThatPutTheEdgeOffAWholeUnit) {
  // The edge stands a dot right of every whole unit of the rules: no
  // placing fits both, and the page is not registered rather than
  // registered a dot off.
  const DenseCase c{"", 130, {0.0, 1.0, 1, 4, 0}, Fault::kEdgeMoved};
  PageFit fit;
  std::string error;
  EXPECT_FALSE(Register(c, Draw(c), &fit, &error));
  EXPECT_EQ(error, "the grid's rules put its left edge 1.0 dots from where it stands");
}

}  // namespace
}  // namespace glyfrule
