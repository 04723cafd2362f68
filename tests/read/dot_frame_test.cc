// The plane fit behind the page's map, and the map's inverse.
#include "read/dot_frame.h"

#include <cmath>

#include <gtest/gtest.h>

namespace glyfrule {
namespace {

TEST(FitPlaneTest, RecoversThePlaneThroughOutliers) {
  std::vector<PlaneSample> samples;
  for (int i = 0; i < 400; ++i) {
    const double px = (i * 37) % 2500, py = (i * 91) % 3300;
    double v = -75.2 + 0.99 * px + 0.021 * py + ((i % 7) - 3) * 0.01;
    if (i % 25 == 0) v += 4;  // a glyph touching the rule
    samples.push_back({px, py, v});
  }
  double c[3];
  ASSERT_TRUE(FitPlane(samples, 0.25, c));
  EXPECT_NEAR(c[0], -75.2, 0.02);
  EXPECT_NEAR(c[1], 0.99, 1e-5);
  EXPECT_NEAR(c[2], 0.021, 1e-5);
}

TEST(FitPlaneTest, RefusesSamplesOnOneLine) {
  std::vector<PlaneSample> line;
  for (int i = 0; i < 10; ++i) line.push_back({100.0 + i, 200.0 + 2 * i, 1.0 * i});
  double c[3];
  EXPECT_FALSE(FitPlane(line, 0.25, c));
  EXPECT_FALSE(FitPlane({{1, 2, 3}, {4, 5, 6}}, 0.25, c));
}

TEST(InvertToFrameTest, MapsDotsBackToTheirPixels) {
  // A page turned by 1.5 degrees, scaled by 1.01, its origin at (80, 140).
  const double t = 1.5 * M_PI / 180, s = 1.01;
  DotFrame truth{80, 140, s * std::cos(t), s * std::sin(t), -s * std::sin(t), s * std::cos(t)};
  // The inverse map as FitPlane would find it, from three points each.
  std::vector<PlaneSample> xs, ys;
  for (double X : {0.0, 1200.0, 2400.0})
    for (double Y : {0.0, 2900.0}) {
      double px, py;
      truth.ToPixel(X, Y, &px, &py);
      xs.push_back({px, py, X});
      ys.push_back({px, py, Y});
    }
  double a[3], b[3];
  ASSERT_TRUE(FitPlane(xs, 0.25, a));
  ASSERT_TRUE(FitPlane(ys, 0.25, b));
  DotFrame f;
  ASSERT_TRUE(InvertToFrame(a, b, &f));
  double px, py;
  f.ToPixel(2300, 2800, &px, &py);
  double tx, ty;
  truth.ToPixel(2300, 2800, &tx, &ty);
  EXPECT_NEAR(px, tx, 1e-6);
  EXPECT_NEAR(py, ty, 1e-6);
  const double singular[3] = {0, 1, 1};
  EXPECT_FALSE(InvertToFrame(singular, singular, &f));
}

}  // namespace
}  // namespace glyfrule
