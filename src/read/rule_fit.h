// What the fits of a page's ruler share: the printed rules with the
// paper beside them, the rules' classes by width, and robust statistics.
#ifndef GLYFRULE_READ_RULE_FIT_H_
#define GLYFRULE_READ_RULE_FIT_H_

#include <cmath>
#include <vector>

#include "read/dot_frame.h"
#include "read/median.h"

namespace glyfrule {

inline constexpr double kCleanGapDots = 3;    // a rule closer than this to a neighbour has no clean centre
inline constexpr double kHeavyRuleDots = 4;   // rules this wide show clean bottom ends in any blur

/// The robust spread (kMadToSigma median absolute deviations) of `samples`
/// off the plane `c`, in the plane's units.
inline double RobustDeviation(const std::vector<PlaneSample>& samples, const double c[3]) {
  std::vector<double> dev;
  for (const PlaneSample& p : samples) dev.push_back(std::abs(p.v - (c[0] + c[1] * p.px + c[2] * p.py)));
  return kMadToSigma * Median(dev);
}

/// Pixel x, at pixel row `py` (a continuous y: a row's centre is
/// y + 0.5), of the line X = a0 + a1 px + a2 py of the x plane `a`.
inline double LineX(const double a[3], double X, double py) { return (X - a[0] - a[2] * py) / a[1]; }

/// A printed rule of the model with the paper beside it.
struct FitRule {
  int unit = 0;
  double centre = 0, width = 0;  // dots
  double gap = 0;                // dots of paper to the nearer neighbour
};

}  // namespace glyfrule

#endif  // GLYFRULE_READ_RULE_FIT_H_
