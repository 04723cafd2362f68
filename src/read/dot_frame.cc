// The frame between a page's pixels and the sheet's dots: planes fitted
// to the rules' centres and ends, outliers dropped, and inverted into
// the affine map the later stages sample through.
#include "read/dot_frame.h"

#include <algorithm>
#include <cmath>

namespace glyfrule {

namespace {

// Tunables of the plane fit.
constexpr int kPlanePasses = 3;       // fits that each drop the samples far off the last: a few outliers
                                      // go in the first, their shadow on the plane in the next
constexpr double kOutlierSigmas = 3;  // samples further off the plane than this many sigmas are dropped
constexpr double kSingularShare = 1e-9;  // a determinant under this share of its scale: the samples lie
                                         // on a line, and fix no plane
constexpr double kNoSpread = 1e-12;   // px^4: added to that scale, so that samples all at one point fail
constexpr double kSingularFrame = 1e-12;  // dots^2 per px^2: a frame's determinant under this maps no area

bool SolvePlane(const std::vector<PlaneSample>& s, double c[3]) {
  if (s.size() < 3) return false;
  // Centred normal equations keep the 3x3 system well conditioned.
  double mx = 0, my = 0, mv = 0;
  for (const PlaneSample& p : s) mx += p.px, my += p.py, mv += p.v;
  mx /= s.size(), my /= s.size(), mv /= s.size();
  double sxx = 0, sxy = 0, syy = 0, sxv = 0, syv = 0;
  for (const PlaneSample& p : s) {
    const double dx = p.px - mx, dy = p.py - my, dv = p.v - mv;
    sxx += dx * dx, sxy += dx * dy, syy += dy * dy, sxv += dx * dv, syv += dy * dv;
  }
  const double det = sxx * syy - sxy * sxy;
  if (!(std::abs(det) > kSingularShare * (sxx * syy + kNoSpread))) return false;
  c[1] = (sxv * syy - syv * sxy) / det;
  c[2] = (syv * sxx - sxv * sxy) / det;
  c[0] = mv - c[1] * mx - c[2] * my;
  return true;
}

}  // namespace

bool FitPlane(std::vector<PlaneSample> samples, double floor, double c[3]) {
  for (int pass = 0; pass < kPlanePasses; ++pass) {
    if (!SolvePlane(samples, c)) return false;
    std::vector<double> dev;
    dev.reserve(samples.size());
    for (const PlaneSample& p : samples)
      dev.push_back(std::abs(p.v - (c[0] + c[1] * p.px + c[2] * p.py)));
    std::vector<double> sorted = dev;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double limit = std::max(floor, kOutlierSigmas * kMadToSigma * sorted[sorted.size() / 2]);
    std::vector<PlaneSample> kept;
    for (size_t i = 0; i < samples.size(); ++i)
      if (dev[i] <= limit) kept.push_back(samples[i]);
    if (kept.size() == samples.size()) break;
    samples.swap(kept);
  }
  return SolvePlane(samples, c);
}

bool InvertToFrame(const double a[3], const double b[3], DotFrame* f) {
  const double det = a[1] * b[2] - a[2] * b[1];
  if (!(std::abs(det) > kSingularFrame)) return false;
  // [X Y] = [a0 b0] + M [px py], M = [[a1 a2] [b1 b2]]; invert M.
  f->xx = b[2] / det, f->yx = -a[2] / det;
  f->xy = -b[1] / det, f->yy = a[1] / det;
  f->ox = -(f->xx * a[0] + f->yx * b[0]);
  f->oy = -(f->xy * a[0] + f->yy * b[0]);
  return true;
}

}  // namespace glyfrule
