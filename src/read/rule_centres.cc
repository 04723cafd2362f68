// The x plane from the rules' centres: each rule's ink centre taken in
// a window on every other line or so down the rule, and a plane fitted
// to them all.
#include "read/rule_centres.h"

#include <algorithm>
#include <cmath>

namespace glyfrule {

namespace {

constexpr double kEndClearRows = 64;   // px kept clear of the rules' ends, where numbers and blur meet them
constexpr double kFlankDots = 2;       // paper taken either side of a rule for its centre's window
constexpr double kMirrorDots = 1e-6;   // neighbours' gaps and widths that agree to this mirror each other
constexpr int kCentreShifts = 12;      // times a mirrored stretch's window is moved onto the centroid it
                                       // holds: each step takes off a third or more of what is left of
                                       // the offset (its neighbours' ink comes in at one end as its own
                                       // leaves at the other), a dozen steps leave a hundredth of the
                                       // two pixels a sighting's skew may put it off
constexpr double kCentreSettledPixels = 0.01;  // a step that moves the window less than this ends them
constexpr double kMinInkShare = 0.4;   // a line's window holds at least this share of the rule's ink,
                                       // as wide as the page shows its class of rules (the placing's
                                       // spread: thinning leaves a 600-dpi hairline one pixel of its two)
constexpr double kLeastShownDots = 0.25;  // dots of ink a rule is taken to show at the least, however
                                          // thin its class reads: a window holds more than noise
constexpr double kCentreBudget = 60000;  // centres a page, at most: past that the plane's error, a tenth
                                         // of a dot over the root of their number, no longer matters
constexpr double kCentreStepDots = 2;  // dots between the lines a rule's centre is taken on, down each rule
constexpr double kLeastCentreStepRows = 3;  // px between those lines at the least

/// The centre of pixel row `y`'s ink that is mirrored about it, near
/// pixel x `x`: the centroid of a window `half` px either side (its end
/// pixels weighed by the share the window covers, so that it moves
/// smoothly), the window moved onto it up to kCentreShifts times. Where
/// the ink either side mirrors itself (a mirrored stretch and its
/// neighbours, their blur alike), its centre is where the window settles,
/// whatever ink lies under the window's ends: the ink above the window's
/// faintest pixel is taken, so what lies evenly under it counts for
/// nothing. `*mass` gets that ink, px. False where the window leaves the
/// image or holds no ink.
bool MirroredCentre(const InkImage& img, int y, double x, double half, double* centre, double* mass) {
  for (int step = 0; step < kCentreShifts; ++step) {
    const double lo = x - half, hi = x + half;
    const int i0 = static_cast<int>(std::floor(lo)), i1 = static_cast<int>(std::floor(hi));
    if (i0 < 0 || i1 >= img.width) return false;
    double base = 1;
    for (int i = i0; i <= i1; ++i) base = std::min<double>(base, img.At(i, y));
    double m = 0, mx = 0;
    for (int i = i0; i <= i1; ++i) {
      const double a = std::max<double>(i, lo), b = std::min<double>(i + 1, hi);
      const double v = (b - a) * (img.At(i, y) - base);
      m += v, mx += v * (a + b) / 2;
    }
    if (!(m > 0)) return false;
    const double moved = mx / m - x;
    x += moved, *mass = m;
    if (std::abs(moved) < kCentreSettledPixels) break;
  }
  *centre = x;
  return true;
}

}  // namespace

std::vector<FitRule> PrintedRules(const SheetModel& model) {
  std::vector<const ModelRule*> printed;
  for (const ModelRule& r : model.rules)
    if (!r.clipped) printed.push_back(&r);
  std::vector<FitRule> out;
  for (size_t i = 0; i < printed.size(); ++i) {
    const ModelRule& r = *printed[i];
    double gap = 1e9;
    if (i > 0) gap = std::min(gap, double(r.x - printed[i - 1]->x - printed[i - 1]->width));
    if (i + 1 < printed.size()) gap = std::min(gap, double(printed[i + 1]->x - r.x - r.width));
    out.push_back({r.unit, r.centre(), double(r.width), gap});
  }
  return out;
}

std::vector<FitRule> MirroredStretches(const SheetModel& model) {
  struct Stretch {
    double lo, hi;
  };
  std::vector<Stretch> ink;
  for (const ModelRule& r : model.rules) {
    if (r.clipped) continue;
    if (!ink.empty() && r.x <= ink.back().hi) ink.back().hi = std::max<double>(ink.back().hi, r.x + r.width);
    else ink.push_back({double(r.x), double(r.x + r.width)});
  }
  std::vector<FitRule> out;
  for (size_t i = 1; i + 1 < ink.size(); ++i) {
    const double left = ink[i].lo - ink[i - 1].hi, right = ink[i + 1].lo - ink[i].hi;
    const double leftWidth = ink[i - 1].hi - ink[i - 1].lo, rightWidth = ink[i + 1].hi - ink[i + 1].lo;
    if (std::min(left, right) >= kCleanGapDots || std::abs(left - right) > kMirrorDots ||
        std::abs(leftWidth - rightWidth) > kMirrorDots)
      continue;
    out.push_back({-1, (ink[i].lo + ink[i].hi) / 2, ink[i].hi - ink[i].lo, left});
  }
  return out;
}

RuleWindow WindowOf(const FitRule& r, double sx, double spread) {
  RuleWindow w;
  w.mirrored = r.unit < 0;
  w.half = w.mirrored ? (r.width + r.gap) / 2 * sx
                      : std::min((r.width / 2 + kFlankDots) * sx + 1, (r.width + r.gap) / 2 * sx);
  w.leastInk = kMinInkShare * std::max(kLeastShownDots, r.width + spread) * sx;
  return w;
}

bool LineCentre(const InkImage& img, const RuleWindow& w, int y, double x, double* centre) {
  const int i0 = static_cast<int>(std::lround(x - w.half)), i1 = static_cast<int>(std::lround(x + w.half));
  if (i0 < 0 || i1 >= img.width || y < 0 || y >= img.height) return false;
  // Rules closer than kCleanGapDots leave no clean paper beside the
  // stretch: its window's ends lie in its neighbours' blur.
  if (w.mirrored) {
    double m = 0;
    return MirroredCentre(img, y, x, w.half, centre, &m) && m >= w.leastInk && std::abs(*centre - x) < w.half;
  }
  const float e0 = img.At(i0, y), e1 = img.At(i1, y);
  if (e0 > kTouchInk || e1 > kTouchInk) return false;
  const float base = std::min(e0, e1);
  double m = 0, mx = 0;
  for (int i = i0; i <= i1; ++i) {
    const double v = std::max(0.f, img.At(i, y) - base);
    m += v, mx += v * (i + 0.5);
  }
  if (m < w.leastInk) return false;
  *centre = mx / m;
  return true;
}

CentreLines LinesOf(const GridSighting& g, size_t rules) {
  const double rows = (g.bottomY - g.topY) * rules;
  const double step =
      std::max({kLeastCentreStepRows, std::round(kCentreStepDots * g.pixelsPerDotY), std::ceil(rows / kCentreBudget)});
  return {g.topY + kEndClearRows, g.bottomY - kEndClearRows, step};
}

bool FitCentrePlane(const std::vector<PlaneSample>& xs, double a[3]) {
  return xs.size() >= kMinCentres && FitPlane(xs, kCentreFloorDots, a) && std::abs(a[1]) > 0;
}

bool FitRuleCentres(const InkImage& img, const GridSighting& g, const PatternPlacing& p,
                    const std::vector<FitRule>& rules, double a[3], std::vector<PlaneSample>* samples) {
  const double sx = p.pixelsPerDot;
  auto placed = [&](double X, double py) {
    const double deskewed = p.edgeX + X * sx;
    return deskewed + g.shear * (py + 0.5 - g.midY);
  };
  auto planed = [&](double X, double py) { return LineX(a, X, py + 0.5); };
  MeasureCentres(img, g, rules, p.edgeX, sx, p.spreadDots, p.heavySpreadDots, 1e300, placed, samples);
  if (!FitCentrePlane(*samples, a)) return false;
  MeasureCentres(img, g, rules, p.edgeX, sx, p.spreadDots, p.heavySpreadDots, 1e300, planed, samples);
  return FitCentrePlane(*samples, a);
}

}  // namespace glyfrule
