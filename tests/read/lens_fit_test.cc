// The camera's view of a sheet, fitted to what the sheet shows, and the
// page brought back flat from a photo.
#include "read/lens_fit.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "read/flat_page.h"
#include "read/synthetic_photo.h"
#include "read/synthetic_sheet.h"
#include "setup/derive_metrics.h"

namespace glyfrule {
namespace {

constexpr int kFrameW = 3000, kFrameH = 4000;  // a 12-MP frame, upright

struct ViewCase {
  const char* name;
  cv::Matx33d H;  // sheet dots -> undistorted pixels
  double k1;
  bool lens;      // k1 fitted; else held at the start's
};

/// The view's points across the sheet: the rules' ends whole, their
/// centres seen across their lines, each off by `sigma` px of noise, and
/// where `strays`, every 20th moved 25 px off.
std::vector<SheetSighting> SightingsOf(const LensView& truth, double sigma, bool strays, std::mt19937* rng) {
  std::normal_distribution<double> noise(0, sigma);
  std::vector<SheetSighting> out;
  int k = 0;
  for (double X = 0; X <= 2400; X += 120)
    for (double Y = 0; Y <= 2900; Y += 100, ++k) {
      const cv::Point2d p = truth.ToImage(X, Y);
      SheetSighting s{X, Y, p.x + noise(*rng), p.y + noise(*rng)};
      if (Y > 0 && Y < 2900) {
        // Across the rule's image: its direction is the view's along Y.
        const cv::Point2d q = truth.ToImage(X, Y + 1);
        const double dx = q.x - p.x, dy = q.y - p.y, n = std::hypot(dx, dy);
        s.nx = dy / n, s.ny = -dx / n;
        s.Y += 7;  // a line's point is placed along it only roughly
      }
      if (strays && k % 20 == 0) s.x += 25;
      out.push_back(s);
    }
  return out;
}

class LensViewFit : public testing::TestWithParam<ViewCase> {};

TEST_P(LensViewFit, FindsTheViewThroughNoiseAndStrayPoints) {
  const ViewCase& c = GetParam();
  LensView truth = LensFrameOf(kFrameW, kFrameH);
  truth.H = c.H, truth.k1 = c.k1;
  std::mt19937 rng(5);
  const std::vector<SheetSighting> seen = SightingsOf(truth, 0.2, true, &rng);
  LensView fitted = LensFrameOf(kFrameW, kFrameH);
  LensFitResult result;
  ASSERT_TRUE(FitLensView(seen, 0.5, false, c.lens, &fitted, &result));
  EXPECT_NEAR(fitted.k1, c.k1, 1e-4);
  EXPECT_LT(result.residualPx, 0.3);
  EXPECT_LE(result.kept, static_cast<int>(seen.size() - seen.size() / 20));
  // Noise of 0.2 px a point, over the ends' few hundred points.
  for (double X = 0; X <= 2400; X += 300)
    for (double Y = 0; Y <= 2900; Y += 290) {
      const cv::Point2d a = truth.ToImage(X, Y), b = fitted.ToImage(X, Y);
      EXPECT_NEAR(a.x, b.x, 0.15) << X << ", " << Y;
      EXPECT_NEAR(a.y, b.y, 0.15) << X << ", " << Y;
    }
  // The sheet's point comes back from the image.
  const cv::Point2d p = fitted.ToSheet(truth.ToImage(1234, 567).x, truth.ToImage(1234, 567).y);
  EXPECT_NEAR(p.x, 1234, 0.15);
  EXPECT_NEAR(p.y, 567, 0.15);
}

INSTANTIATE_TEST_SUITE_P(
    Views, LensViewFit,
    testing::Values(
        // A flatbed's affine map is the special case: no lens, no perspective.
        ViewCase{"affine_scan", cv::Matx33d(1.13, 0.01, 150, -0.012, 1.131, 120, 0, 0, 1), 0, false},
        ViewCase{"affine_with_lens_free", cv::Matx33d(1.13, 0.01, 150, -0.012, 1.131, 120, 0, 0, 1), 0, true},
        // The top narrower (far from the camera), with barrel.
        ViewCase{"keystone_and_barrel", cv::Matx33d(1.15, 0.02, 140, 0.001, 1.12, 180, 0, 1.6e-5, 1), -0.018, true},
        // One side farther than the other, and pincushion.
        ViewCase{"side_keystone_and_pincushion", cv::Matx33d(1.1, -0.01, 170, 0.02, 1.13, 150, -1.2e-5, 0, 1), 0.01,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LensViewFit, TheAffineCaseStaysAffine) {
  LensView truth = LensFrameOf(kFrameW, kFrameH);
  truth.H = cv::Matx33d(1.13, 0.01, 150, -0.012, 1.131, 120, 0, 0, 1);
  std::mt19937 rng(9);
  LensView fitted = LensFrameOf(kFrameW, kFrameH);
  LensFitResult result;
  ASSERT_TRUE(FitLensView(SightingsOf(truth, 0, false, &rng), 0.5, false, true, &fitted, &result));
  const cv::Matx33d H = fitted.H * (1 / fitted.H(2, 2));
  EXPECT_NEAR(H(2, 0), 0, 1e-10);
  EXPECT_NEAR(H(2, 1), 0, 1e-10);
  EXPECT_NEAR(fitted.k1, 0, 1e-7);
}

TEST(LensViewFit, TooFewPointsFixNoView) {
  LensView view = LensFrameOf(kFrameW, kFrameH);
  view.k1 = 0.5;
  const std::vector<SheetSighting> three = {{0, 0, 10, 10}, {100, 0, 110, 10}, {0, 100, 10, 110}};
  LensFitResult result;
  EXPECT_FALSE(FitLensView(three, 0.5, false, true, &view, &result));
  EXPECT_EQ(view.k1, 0.5);
}

// --- A page photographed, and brought back flat ---

struct Sheet {
  GridMetrics metrics{};
  PixOwner pix;
};

Sheet DrawTwelvePoint() {
  JobSettings s;
  s.pointSize = 12;
  s.firstPageOnly = true;
  Sheet out;
  out.metrics = DeriveMetrics(s);
  out.pix = test::DrawSheet(out.metrics, PrintedPages(s, out.metrics)[0], 1, test::SyntheticWidths(out.metrics));
  return out;
}

TEST(PageView, APhotoShowsItsLensAndSlantAndIsBroughtBackFlat) {
  const Sheet sheet = DrawTwelvePoint();
  test::PhotoShot shot;
  shot.keystone = 0.04, shot.narrowSide = 0, shot.barrel = 0.015, shot.degrees = 1.2, shot.seed = 3;
  PixOwner photo = test::PhotographPage(sheet.pix.get(), shot);
  ASSERT_TRUE(photo);
  InkImage img;
  std::string why;
  ASSERT_TRUE(MakeInkImage(photo.get(), &img, &why)) << why;
  LensView view;
  Flattening info;
  ASSERT_TRUE(FitPageView(img, &view, &info, &why)) << why;
  EXPECT_NEAR(info.k1, test::LensOf(shot).k1, 0.002);
  EXPECT_NEAR(info.keystone, shot.keystone, 0.01);
  EXPECT_LT(info.residualDots, 0.5);
  EXPECT_FALSE(FlatEnough(info));
  InkImage flat;
  ASSERT_TRUE(FlattenPage(img, view, &info, &flat, &why)) << why;
  EXPECT_TRUE(info.applied);
  EXPECT_GE(info.pixelsPerDot, 1.0);
  // The flat page's rules are upright and straight: no view but a flat one.
  LensView again;
  Flattening flatInfo;
  ASSERT_TRUE(FitPageView(flat, &again, &flatInfo, &why)) << why;
  EXPECT_LT(flatInfo.keystone, 0.005);
  EXPECT_NEAR(flatInfo.k1, 0, 0.001);
}

/// The most, dots, that `view` is off the camera's true view `truth` over
/// the grid, beyond the affine map between their sheets (which the flat
/// page's registration takes up).
double OffTruth(const LensView& view, const LensView& truth) {
  constexpr int kSide = 13;
  std::vector<cv::Point2d> sheet, seen;
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j) {
      const double X = 2400.0 * i / (kSide - 1), Y = 2900.0 * j / (kSide - 1);
      const cv::Point2d p = truth.ToImage(X, Y);
      sheet.emplace_back(X, Y);
      seen.push_back(view.ToSheet(p.x, p.y));
    }
  return MostOffAffine(sheet, seen);
}

// A page of small type in an 8-MP frame, at a strong slant through a
// strong barrel: the first job-free fit leaves part of the warp, and the
// view taken on from its flat page comes closer to the camera's.
TEST(PageView, APageLeftBowedIsBroughtFlatter) {
  JobSettings s;
  s.pointSize = 6;
  s.firstPageOnly = true;
  const GridMetrics m = DeriveMetrics(s);
  PixOwner page = test::DrawSheet(m, PrintedPages(s, m)[0], 1, test::SyntheticWidths(m));
  test::PhotoShot shot;
  shot.frameLong = 3264, shot.frameShort = 2448;
  shot.keystone = 0.05, shot.narrowSide = 3, shot.barrel = 0.02, shot.degrees = 1.8, shot.seed = 11;
  double pageToFrame[9];
  PixOwner photo = test::PhotographPage(page.get(), shot, pageToFrame);
  ASSERT_TRUE(photo);
  const test::PhotoLens lens = test::LensOf(shot);
  LensView truth;
  truth.f = lens.f, truth.cx = lens.cx, truth.cy = lens.cy, truth.k1 = lens.k1;
  truth.H = cv::Matx33d(pageToFrame) * cv::Matx33d(1, 0, test::kSheetOriginX, 0, 1, test::kSheetOriginY, 0, 0, 1);
  InkImage img;
  std::string why;
  ASSERT_TRUE(MakeInkImage(photo.get(), &img, &why)) << why;
  LensView view;
  Flattening info;
  ASSERT_TRUE(FitPageView(img, &view, &info, &why)) << why;
  const double before = OffTruth(view, truth);
  LensView further = view;
  Flattening furtherInfo = info;
  ASSERT_TRUE(FlattenFurther(img, false, &further, &furtherInfo)) << "off by " << before;
  EXPECT_LT(OffTruth(further, truth), 0.5) << "before " << before;
  EXPECT_NEAR(furtherInfo.k1, lens.k1, 0.002);
  // Held to the rules' even spacing, less what their widths move them.
  LensView even = view;
  Flattening evenInfo = info;
  ASSERT_TRUE(FlattenFurther(img, true, &even, &evenInfo));
  EXPECT_LT(OffTruth(even, truth), before / 2);
}

TEST(PageView, AScanNeedsNoFlattening) {
  const Sheet sheet = DrawTwelvePoint();
  PixOwner scan = test::Degrade(sheet.pix.get(), test::Degradation{0.8, 1, 1, 4, 0});
  InkImage img;
  std::string why;
  ASSERT_TRUE(MakeInkImage(scan.get(), &img, &why)) << why;
  LensView view;
  Flattening info;
  ASSERT_TRUE(FitPageView(img, &view, &info, &why)) << why;
  EXPECT_TRUE(FlatEnough(info)) << info.bowDots << " dots off an affine map";
  const LensView before = view;
  EXPECT_FALSE(FlattenFurther(img, false, &view, &info));
  EXPECT_EQ(view.H, before.H);
}

TEST(PageView, ABlankPageShowsNoRules) {
  PixOwner blank(pixCreate(600, 800, 8));
  pixSetAll(blank.get());
  pixRasterop(blank.get(), 100, 100, 300, 20, PIX_CLR, nullptr, 0, 0);  // some ink, no rule
  InkImage img;
  std::string why;
  ASSERT_TRUE(MakeInkImage(blank.get(), &img, &why)) << why;
  LensView view;
  Flattening info;
  EXPECT_FALSE(FitPageView(img, &view, &info, &why));
  EXPECT_EQ(why, "too few of the grid's rules can be followed down the page (0)");
}

}  // namespace
}  // namespace glyfrule
