// Sighting and registering degraded pages against the sheet model.
#include "read/registration.h"

#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "read/paper.h"
#include "read/profile_file.h"
#include "read/synthetic_sheet.h"
#include "setup/derive_metrics.h"
#include "setup/grid_layout.h"
#include "support/case_names.h"

namespace glyfrule {
namespace {

/// What the scanner or the paper did to the page besides the Degradation.
enum class Damage { kNone, kSpeck, kHair, kRuleMissing, kRightMarginCut, kUnevenLight, kThinned, kOneBit, kEdgeTopBlot,
                    kEdgeTopErased, kFeetBlot, kFeetErased };

struct PageCase {
  const char* name;
  int points;
  int zoom;  // pixels per dot as drawn
  test::Degradation scan;
  Damage damage = Damage::kNone;
  uint16_t rowLength = 0;  // -C, when not the point size's own
  RulerWitness witness = RulerWitness::kPageOnly;
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

struct Page {
  JobSettings settings;
  GridMetrics metrics{};
  SheetModel model;
  PixOwner pix;
  int width = 0, height = 0;  // as drawn, before the scan
  // The resampler's own scales: the size it was asked for, rounded to
  // whole pixels, over the size it was given.
  double scaleX = 1, scaleY = 1;
};

Page Draw(const PageCase& c) {
  Page p;
  p.settings.pointSize = static_cast<uint16_t>(c.points);
  p.settings.rowLength = c.rowLength;
  p.settings.firstPageOnly = true;
  p.metrics = DeriveMetrics(p.settings);
  const PageRange range = PrintedPages(p.settings, p.metrics)[0];
  p.model = BuildSheetModel(p.settings, p.metrics, range);
  PixOwner sheet = test::DrawSheet(p.metrics, range, c.zoom, test::SyntheticWidths(p.metrics));
  p.width = static_cast<int>(pixGetWidth(sheet.get()));
  p.height = static_cast<int>(pixGetHeight(sheet.get()));
  const int z = c.zoom, R = p.metrics.rowLength;
  auto dots = [&](int x, int y, int w, int h, int op) {
    pixRasterop(sheet.get(), (test::kSheetOriginX + x) * z, (test::kSheetOriginY + y) * z, w * z, h * z, op,
                nullptr, 0, 0);
  };
  switch (c.damage) {
    case Damage::kSpeck:  // 3 x 3 dots of dust between rules, below the last row
      dots(7 * R + R / 2, kRuleHeight - 20, 3, 3, PIX_CLR);
      break;
    case Damage::kHair: {  // a hair across every rule, a little slanted
      PTA* line = ptaCreate(0);
      for (int x = 0; x < 2400 * z; ++x)
        ptaAddPt(line, static_cast<float>((test::kSheetOriginX * z) + x),
                 static_cast<float>((test::kSheetOriginY + 1400) * z + x / 9.0));
      pixRenderPtaArb(sheet.get(), line, 0, 0, 0);
      ptaDestroy(&line);
      break;
    }
    case Damage::kEdgeTopBlot:  // a blot over the left edge's top, reaching 9 dots above it
      dots(-20, -9, 20 + R / 2, 12, PIX_CLR);
      break;
    case Damage::kEdgeTopErased:  // an erasure over the left edge's top, shortening it by 11 dots
      dots(-4, -1, 4 + R / 2, 12, PIX_SET);
      break;
    case Damage::kFeetBlot:  // a blot over the fifth and tenth units' feet, lengthening both by 28 dots
      dots(5 * R - 2, kRuleHeight - 4, 5 * R + 10, 32, PIX_CLR);
      break;
    case Damage::kFeetErased:  // an erasure over the fifth and tenth units' feet, shortening both by 16 dots
      dots(5 * R - 2, kRuleHeight - 16, 5 * R + 10, 20, PIX_SET);
      break;
    case Damage::kRuleMissing:  // the toner left out a heavy rule
      dots(10 * R, -1, UnitRuleWidth(10), kRuleHeight + 2, PIX_SET);
      break;
    case Damage::kUnevenLight:  // before the scanner's blur, noise and JPEG, as a lamp does
      sheet = test::LitUnevenly(sheet.get());
      break;
    case Damage::kThinned: {  // toner thinned by a pixel right and down: a 2-px hairline keeps one
      PixOwner right(pixTranslate(nullptr, sheet.get(), 1, 0, L_BRING_IN_WHITE));
      PixOwner down(pixTranslate(nullptr, sheet.get(), 0, 1, L_BRING_IN_WHITE));
      PixOwner either(pixMinOrMax(nullptr, sheet.get(), right.get(), L_CHOOSE_MAX));
      sheet.reset(pixMinOrMax(nullptr, either.get(), down.get(), L_CHOOSE_MAX));
      break;
    }
    default:
      break;
  }
  p.pix = test::Degrade(sheet.get(), c.scan);
  p.scaleX = static_cast<double>(pixGetWidth(p.pix.get())) / p.width;
  p.scaleY = static_cast<double>(pixGetHeight(p.pix.get())) / p.height;
  if (c.damage == Damage::kOneBit)  // a fax or line-art mode: ink or paper, parted halfway
    p.pix.reset(pixThresholdToBinary(p.pix.get(), 128));
  if (c.damage == Damage::kRightMarginCut) {  // the scanner's bed ends short of the ruler's last units
    const int w = static_cast<int>(pixGetWidth(p.pix.get())), h = static_cast<int>(pixGetHeight(p.pix.get()));
    BOX* keep = boxCreate(0, 0, w * 7 / 10, h);
    p.pix.reset(pixClipRectangle(p.pix.get(), keep, nullptr));
    boxDestroy(&keep);
  }
  return p;
}

/// Where sheet dot (X, Y) landed on the scan: drawn at the origin, turned
/// about the page's centre (Leptonica turns clockwise for a positive
/// angle) and resampled.
void Truth(const PageCase& c, const Page& p, double X, double Y, double* px, double* py) {
  const double x = (test::kSheetOriginX + X) * c.zoom, y = (test::kSheetOriginY + Y) * c.zoom;
  const double cx = p.width / 2.0, cy = p.height / 2.0, t = c.scan.degrees * M_PI / 180;
  const double rx = cx + (x - cx) * std::cos(t) - (y - cy) * std::sin(t);
  const double ry = cy + (x - cx) * std::sin(t) + (y - cy) * std::cos(t);
  *px = rx * p.scaleX;
  *py = ry * p.scaleY;
}

class RegistersThePage : public testing::TestWithParam<PageCase> {};

TEST_P(RegistersThePage, WhereTheSheetLies) {
  const PageCase& c = GetParam();
  const Page p = Draw(c);
  InkImage img;
  std::string error;
  ASSERT_TRUE(MakeInkImage(p.pix.get(), &img, &error)) << error;
  GridSighting sighting;
  ASSERT_TRUE(SightGrid(img, &sighting, &error)) << error;
  // The sighted vertical scale decides whether the page is read at all.
  const double perDotY = c.zoom * (c.scan.scaleY > 0 ? c.scan.scaleY : c.scan.scale);
  EXPECT_NEAR(sighting.pixelsPerDotY, perDotY, 0.01 * perDotY);
  PageFit fit;
  ASSERT_TRUE(RegisterPage(img, sighting, p.model, c.witness, &fit, &error)) << error;
  // The rows are read along x: there the map must hold to a fraction of
  // a dot across the whole ruler; down the page to a dot or so.
  const double perDot = c.zoom * c.scan.scale;
  for (double X : {0.0, 1200.0, 2400.0})
    for (double Y : {0.0, 1450.0, 2900.0}) {
      double fx, fy, tx, ty;
      fit.frame.ToPixel(X, Y, &fx, &fy);
      Truth(c, p, X, Y, &tx, &ty);
      EXPECT_NEAR(fx, tx, 0.4 * perDot) << "x at dot (" << X << ", " << Y << ")";
      EXPECT_NEAR(fy, ty, 1.0 * perDot) << "y at dot (" << X << ", " << Y << ")";
    }
  double x0, y0, x1, y1;  // the sheet's x axis, turned and then stretched
  Truth(c, p, 0, 0, &x0, &y0);
  Truth(c, p, 2400, 0, &x1, &y1);
  // A 1-bit scan places each rule's end only to its pixel: the turn, taken
  // from the ends along the ruler, and the residual are as rough.
  const bool oneBit = c.damage == Damage::kOneBit;
  EXPECT_NEAR(fit.turnDegrees(), std::atan2(y1 - y0, x1 - x0) * 180 / M_PI, oneBit ? 0.03 : 0.01);
  EXPECT_LT(fit.residualDots, oneBit ? 0.6 / std::min(1.0, perDot) : 0.6);
  if (c.damage == Damage::kRuleMissing || c.damage == Damage::kRightMarginCut) {
    EXPECT_LT(fit.rulesMatched, fit.rulesExpected);  // less evidence, the same map
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scans, RegistersThePage,
    testing::Values(
        PageCase{"Turned3", 10, 1, {3.0, 1.0, 1, 6, 50}},
        PageCase{"TurnedBack2_5ScaledApart", 10, 1, {-2.5, 1.008, 1, 6, 0, 1.0}},
        PageCase{"StretchedDownThePage600", 12, 2, {2.0, 1.0, 1, 8, 50, 1.008}},
        PageCase{"At400Dpi", 14, 2, {-1.0, 2.0 / 3, 1, 4, 75}},
        PageCase{"At200DpiLitUnevenly", 10, 1, {0.8, 2.0 / 3, 1, 6, 75}, Damage::kUnevenLight},
        PageCase{"At240DpiTurned", 24, 1, {-1.5, 240.0 / 300, 1, 4, 0}},
        // 1 bit at 200 dpi: a hairline is a pixel wide or gone, and the
        // text, not the rules, sets the profile's sharpest shear.
        PageCase{"OneBitAt200DpiTurnedBack0_4", 10, 1, {-0.4, 2.0 / 3, 0, 0, 0}, Damage::kOneBit},
        PageCase{"OneBitAt200DpiBig40Turned0_8", 40, 1, {0.8, 2.0 / 3, 0, 0, 0}, Damage::kOneBit},
        PageCase{"OneBitAt300DpiTurned1_5", 12, 1, {1.5, 1.0, 0, 0, 0}, Damage::kOneBit},
        PageCase{"At1200Dpi", 18, 2, {0.7, 2.0, 2, 4, 0}},
        PageCase{"Big48Turned0_3Blurred", 48, 1, {0.3, 1.0, 1, 0, 0}},
        PageCase{"Big72Turned0_3Blurred", 72, 1, {-0.3, 1.0, 1, 4, 0}},
        PageCase{"Big36Turned2", 36, 1, {2.0, 1.0, 0, 4, 0}},
        PageCase{"Big60Turned2", 60, 1, {-2.0, 1.0, 1, 4, 50}},
        PageCase{"FourDotUnits", 96, 2, {1.0, 1.0, 1, 4, 0}},
        PageCase{"Speck", 6, 1, {1.0, 1.0, 1, 6, 0}, Damage::kSpeck},
        PageCase{"Hair", 10, 1, {-1.5, 1.0, 1, 6, 0}, Damage::kHair},
        PageCase{"RuleMissing", 24, 1, {0.5, 1.0, 1, 6, 0}, Damage::kRuleMissing},
        // The edge's top is the one clean top end: a blot that lengthens
        // it, or an erasure that shortens it, must not carry the whole top
        // line with it...
        PageCase{"BlotOnTheEdgesTop", 48, 1, {0.3, 1.0, 1, 4, 0}, Damage::kEdgeTopBlot},
        PageCase{"BlotOnTheEdgesTopSmallType", 10, 1, {-0.6, 1.0, 1, 6, 50}, Damage::kEdgeTopBlot},
        PageCase{"ErasureOnTheEdgesTop", 48, 1, {0.3, 0.7, 1, 4, 0}, Damage::kEdgeTopErased},
        PageCase{"ErasureOnTheEdgesTopSmallType", 10, 1, {-0.6, 0.7, 1, 6, 50}, Damage::kEdgeTopErased},
        // ... nor the hairlines' tops that the numbers of large type
        // lengthen, every one of them here, carry it away.
        PageCase{"Big130NumbersOnEveryHairline", 130, 1, {-0.5, 1.0, 1, 4, 0}},
        // Two moved feet of the few heavy rules small type shows must not
        // tilt the plane the other nine share.
        PageCase{"BlotOnTwoFeet", 10, 1, {0.4, 0.7, 1, 4, 0}, Damage::kFeetBlot},
        PageCase{"ErasureOnTwoFeet", 10, 1, {-0.4, 0.7, 1, 4, 0}, Damage::kFeetErased},
        PageCase{"RightMarginCut", 15, 1, {1.0, 1.0, 1, 6, 0}, Damage::kRightMarginCut},
        PageCase{"TurnedOffTheTopLeftCorner", 12, 1, {-3.0, 1.0, 1, 6, 0}},
        PageCase{"RulerToThePageEdge", 12, 1, {0.8, 1.0, 1, 6, 0}, Damage::kNone, 40},
        // x and y stretched 1.6 % apart, each by 0.8 %: the label line vouches for the ruler.
        PageCase{"LabelledStretchedApart11", 11, 1, {1.0, 1.008, 1, 6, 0, 0.992}, Damage::kNone, 0,
                 RulerWitness::kLabelLine},
        PageCase{"LabelledStretchedApart62", 62, 1, {-0.5, 0.992, 1, 6, 50, 1.008}, Damage::kNone, 0,
                 RulerWitness::kLabelLine},
        // A flatbed's lamp: the dim paper beside a rule is no glyph, and
        // a rule's end is where its ink meets the paper there.
        PageCase{"LitUnevenly", 9, 1, {0.7, 1.0, 1, 6, 75}, Damage::kUnevenLight},
        PageCase{"LitUnevenlyTurnedBack", 11, 1, {-1.2, 1.0, 1, 6, 75}, Damage::kUnevenLight},
        PageCase{"Big68LitUnevenly", 68, 1, {-0.4, 1.0, 1, 6, 75}, Damage::kUnevenLight},
        PageCase{"Big72LitUnevenly", 72, 1, {1.3, 1.0, 1, 6, 75}, Damage::kUnevenLight},
        PageCase{"LitUnevenly600", 12, 2, {0.5, 1.0, 2, 6, 75}, Damage::kUnevenLight},
        // Large type whose strokes sharpen the column profile at a skew
        // of their own, as high as the rules do at theirs.
        PageCase{"Big67TurnedBack0_6", 67, 1, {-0.6, 1.0, 0, 4, 0}},
        // Thinned at 600 dpi, in type so large that the hairlines are the
        // only rules with paper enough beside them to be centred.
        PageCase{"Big66Thinned600", 66, 2, {0.0, 1.0, 0, 4, 0}, Damage::kThinned},
        PageCase{"Big66Thinned600Turned", 66, 2, {0.4, 1.0, 1, 4, 0}, Damage::kThinned}),
    test::CaseName());

/// Expects `page`, sighted, not to register against `model` with
/// `witness`, for the reason `why`; a grid not sighted fails the test.
void ExpectRefusal(const Page& page, const SheetModel& model, RulerWitness witness, const char* why) {
  InkImage img;
  std::string error;
  ASSERT_TRUE(MakeInkImage(page.pix.get(), &img, &error)) << error;
  GridSighting sighting;
  ASSERT_TRUE(SightGrid(img, &sighting, &error)) << error;
  PageFit fit;
  EXPECT_FALSE(RegisterPage(img, sighting, model, witness, &fit, &error));
  EXPECT_EQ(error, why);
}

struct OtherJob {
  const char* name;
  int points;         // the page's
  uint16_t readAs;    // -C given to the reader
  const char* error;
};
void PrintTo(const OtherJob& j, std::ostream* os) { *os << j.name; }

class RefusesAnotherJob : public testing::TestWithParam<OtherJob> {};

TEST_P(RefusesAnotherJob, NamingItsUnits) {
  // A page of another row length must never register: its widths would
  // all be read wrong by the same share.
  const OtherJob& j = GetParam();
  const Page page = Draw(PageCase{"", j.points, 1, {1.0, 1.0, 1, 4, 0}});
  JobSettings settings = page.settings;
  settings.rowLength = j.readAs;
  const GridMetrics m = DeriveMetrics(settings);
  const SheetModel model = BuildSheetModel(settings, m, PrintedPages(settings, m)[0]);
  ExpectRefusal(page, model, RulerWitness::kPageOnly, j.error);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RefusesAnotherJob,
    testing::Values(
        // Within the scale search: the x and y scales disagree.
        OtherJob{"OneLonger", 10, 47, "the ruler's units are 46 dots apart; -C=47 prints 47"},
        OtherJob{"OneShorter", 10, 45, "the ruler's units are 46 dots apart; -C=45 prints 45"},
        // Beyond it: no placing explains the rules; others are tried.
        OtherJob{"Shorter", 24, 18, "the ruler's units are 19 dots apart; -C=18 prints 18"},
        OtherJob{"Longer", 24, 21, "the ruler's units are 19 dots apart; -C=21 prints 21"},
        OtherJob{"FewDots", 72, 7, "the ruler's units are 6 dots apart; -C=7 prints 7"}),
    test::CaseName());

struct StretchCase {
  const char* name;
  double scaleX, scaleY;
  RulerWitness witness;
  const char* error;
};
void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

class RefusesAStretch : public testing::TestWithParam<StretchCase> {};

TEST_P(RefusesAStretch, ThatNothingVouchesFor) {
  // Stretched along x by 1/R, a ruler of R units is one of R + 1: with the
  // page alone to say, that much stretch must name the other ruler.
  const StretchCase& c = GetParam();
  const Page page = Draw(PageCase{"", 12, 1, {0.5, c.scaleX, 1, 4, 0, c.scaleY}});
  ExpectRefusal(page, page.model, c.witness, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RefusesAStretch,
    testing::Values(
        StretchCase{"ApartWithoutLabel", 1.008, 0.992, RulerWitness::kPageOnly,
                    "the ruler's units are 39 dots apart; -P=12 prints 38"},
        StretchCase{"FarApartWithLabel", 1.015, 0.99, RulerWitness::kLabelLine,
                    "its x scale is 2.5% larger than its y scale, more than a scan stretches a page"}),
    test::CaseName());

struct CoarseScan {
  const char* name;
  PageCase page;
  const char* error;
};
void PrintTo(const CoarseScan& c, std::ostream* os) { *os << c.name; }

class RefusesAScanTooCoarse : public testing::TestWithParam<CoarseScan> {};

// Levelling the light must not let a coarse page pass for a fine one.
TEST_P(RefusesAScanTooCoarse, NamingItsDpi) {
  const CoarseScan& c = GetParam();
  Page page = Draw(c.page);
  ExpectRefusal(page, page.model, RulerWitness::kPageOnly, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Coarse, RefusesAScanTooCoarse,
    testing::Values(
        CoarseScan{"At150", {"", 10, 1, {0.0, 0.5, 0, 0, 0}},
                   "scanned at about 150 dpi; reading needs 200 dpi or more"},
        CoarseScan{"At175LitUnevenly", {"", 10, 1, {0.8, 175.0 / 300, 1, 6, 75}, Damage::kUnevenLight},
                   "scanned at about 175 dpi; reading needs 200 dpi or more"}),
    test::CaseName());

/// A page whose paper, as found, ends across the rules: the paper finder
/// takes a dark patch's side for the paper's edge and paints the page
/// beyond it. `at` is where, in dots: the x of a right edge, the y of a
/// bottom one (at the ruler's middle: the page is turned a little).
struct PaperCut {
  const char* name;
  int points;
  PaperEdge edge;
  double at;
  const char* error;  // nullptr: the page registers where the sheet lies
};
void PrintTo(const PaperCut& c, std::ostream* os) { *os << c.name; }

class HeedsThePapersEdge : public testing::TestWithParam<PaperCut> {};

TEST_P(HeedsThePapersEdge, AsNoEndOrRuleOfTheGrid) {
  const PaperCut& c = GetParam();
  const PageCase pc{"", c.points, 1, {0.3, 1.0, 1, 4, 0}};
  const Page p = Draw(pc);
  InkImage img;
  std::string error;
  ASSERT_TRUE(MakeInkImage(p.pix.get(), &img, &error)) << error;
  PaperOutline paper = WholeFrame(img.width, img.height);
  paper.surround = true;
  double x, y;
  if (c.edge == kRightEdge) Truth(pc, p, c.at, kRuleHeight / 2.0, &x, &y);
  else Truth(pc, p, 1200, c.at, &x, &y);
  if (c.edge == kRightEdge) paper.corners[1].x = paper.corners[2].x = x;
  else paper.corners[2].y = paper.corners[3].y = y;
  paper.cut[c.edge] = false;
  BlankOffPaper(img.grey.get(), paper);
  img.paper = paper;
  GridSighting sighting;
  ASSERT_TRUE(SightGrid(img, &sighting, &error)) << error;
  PageFit fit;
  const bool registered = RegisterPage(img, sighting, p.model, RulerWitness::kPageOnly, &fit, &error);
  if (c.error) {
    EXPECT_FALSE(registered);
    EXPECT_EQ(error, c.error);
    return;
  }
  ASSERT_TRUE(registered) << error;
  for (double X : {0.0, 1200.0})
    for (double Y : {0.0, 2900.0}) {
      double fx, fy, tx, ty;
      fit.frame.ToPixel(X, Y, &fx, &fy);
      Truth(pc, p, X, Y, &tx, &ty);
      EXPECT_NEAR(fx, tx, 0.4) << "x at dot (" << X << ", " << Y << ")";
      EXPECT_NEAR(fy, ty, 1.0) << "y at dot (" << X << ", " << Y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HeedsThePapersEdge,
    testing::Values(
        // The rules seem to end on the painted line, some dots short.
        PaperCut{"FeetPastTheEdge", 8, kBottomEdge, kRuleHeight - 40, "cannot find the ends of the grid's rules"},
        // The ruler's last units, painted, are not missing: the rest places it.
        PaperCut{"RulerEndPastTheEdge", 48, kRightEdge, 1900, nullptr}),
    test::CaseName());

TEST(RegisterPageTest, NamesNoOtherRulerFromAFewRulesThatFitIt) {
  // The FreeMono 4-point flatbed page's profile with every rule four
  // pixels wider still, past what blur and toner add: the job's own
  // ruler, refused. Rulers of 22 to 26 units, laid with their left edge
  // off the page or on paper among the rules, put a few rules where it
  // has some and once passed for it ("the ruler's units are 24 dots
  // apart", and 25 on the page as scanned).
  JobSettings s;
  s.pointSize = 4;
  s.firstPageOnly = true;
  const GridMetrics m = DeriveMetrics(s);
  const SheetModel model = BuildSheetModel(s, m, PrintedPages(s, m)[0]);
  const std::vector<float> sighted = test::LoadProfile("free_mono_columns_4pt_flatbed.txt").ink;
  ASSERT_FALSE(sighted.empty());
  GridSighting g;
  g.pixelsPerDotY = 0.9993;
  g.leftX = 76.1;
  g.profile = sighted;
  for (size_t x = 0; x < sighted.size(); ++x)
    for (size_t n = std::max<size_t>(x, 2) - 2; n <= std::min(x + 2, sighted.size() - 1); ++n)
      g.profile[x] = std::max(g.profile[x], sighted[n]);
  g.columns = {76.1,   679.2,  798.0,  918.6,  1038.9, 1159.5, 1282.3, 1400.5,
               1520.7, 1641.0, 1761.6, 1883.4, 2002.5, 2122.8, 2243.5, 2363.7};
  const InkImage img;  // the placing fails before the image is looked at
  PageFit fit;
  std::string error;
  EXPECT_FALSE(RegisterPage(img, g, model, RulerWitness::kLabelLine, &fit, &error));
  EXPECT_EQ(error, "the grid's rules do not fit the ruler -P=4 prints (0% of its rule ink where it belongs)");
}

}  // namespace
}  // namespace glyfrule
