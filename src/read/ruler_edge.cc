// A dense ruler's left edge, and the placings it holds or grows.
#include "read/ruler_edge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace glyfrule {

namespace {

constexpr double kTrackSlackPixels = 1;  // px the left edge's centre may move from one line to the next it
                                         // is found on: what a skew of 3 degrees moves it over a dozen
                                         // lines a glyph hides, and less than a blurred glyph touching it
constexpr double kMarginClearDots = 40;  // dots of the margin left of the edge that must be paper: past the
                                         // first numbered unit's rule (10 units 2 or 3 dots apart), within
                                         // the quarter inch of paper the printer leaves
constexpr int kEdgeStartLines = 10;    // lines either side of the middle on which the edge is first looked
                                       // for: a row's glyphs may reach left of it on a few
constexpr double kGrowFirstDots = 62;  // dots from the edge within which a dense ruler's heavy stretches are
                                       // first looked for at the sighted scale: that scale is off by up
                                       // to 3.2 % (kSightedScaleSlack and kMaxStretchApart), 2 dots at 62,
                                       // and a heavy stretch (4 dots or more, its window half a gap past
                                       // it) settles its window from that far; two lie within it
constexpr double kGrowReach = 4;       // each plane fitted from the edge reaches this many times as far:
                                       // its scale, fixed to a hundredth of a dot over its span, puts the
                                       // stretches four spans out within a tenth of a dot
constexpr size_t kMinEdgeLines = 10;   // lines the left edge's centre must show on to vouch for a dense
                                       // ruler's placing: a median of ten is not one blot's
constexpr double kEdgeUnitSlackDots = 0.5;  // how far off a whole unit the rules may put the left edge: both
                                            // are placed to a tenth of a dot or so through blur and JPEG,
                                            // and a quarter of the narrowest unit (2 dots) leaves every
                                            // placing a unit off a unit's three quarters beyond it

/// Whether pixel row `y` shows paper, no ink past kTouchInk, from pixel
/// x `from` to `to`; false where that leaves the image or the paper
/// (what lies past a seen edge of the paper was painted paper, and shows
/// nothing).
bool PaperBetween(const InkImage& img, int y, double from, double to) {
  const int i0 = static_cast<int>(std::floor(from)), i1 = static_cast<int>(std::floor(to));
  if (i0 < 0 || i1 >= img.width || y < 0 || y >= img.height || !img.paper.OnPaper(i0 + 0.5, y + 0.5)) return false;
  for (int i = i0; i <= i1; ++i)
    if (img.At(i, y) > kTouchInk) return false;
  return true;
}

/// Pixel x, on the lines of `lines` about the sighting's middle row, of
/// the centre of a left edge whose left side is the leftmost ink within
/// kMarginClearDots left of the sighting's leftmost rule (`g.leftX`, at
/// that row), the median over the lines that show any: where the ruler's
/// left edge stands, whether the
/// sighting found it or, its skew off, lost the thin edge and took the
/// first rule for the leftmost. `g.leftX` where no line shows ink there.
double EdgeStart(const InkImage& img, const GridSighting& g, const CentreLines& lines, int middle, double reach) {
  std::vector<double> found;
  for (int k = middle - kEdgeStartLines; k <= middle + kEdgeStartLines; ++k) {
    const int y = static_cast<int>(lines.top + k * lines.step);
    if (y < 0 || y >= img.height) continue;
    const double shift = g.shear * (y + 0.5 - g.midY);
    const int i0 = std::max(0, static_cast<int>(std::floor(g.leftX + shift - kMarginClearDots * g.pixelsPerDotY)));
    const int i1 = std::min(img.width - 1, static_cast<int>(std::ceil(g.leftX + shift + reach)));
    for (int i = i0; i <= i1; ++i)
      if (img.At(i, y) > kTouchInk) {
        found.push_back(i - shift + kLeftEdgeWidth / 2.0 * g.pixelsPerDotY);
        break;
      }
  }
  return found.empty() ? g.leftX : Median(found);
}

/// Where the centres `xs` of the rules other than the left edge (whose
/// centre is `edgeCentre`, dots) put the left edge's own: how many dots
/// the plane fitted to them alone reads at the edge's centres, line by
/// line, beyond the edge's centre (the median). Each stretch's centre is
/// found where the placing put its window, so a placing a whole unit off
/// moves them all by that unit, and the edge, which stands alone, does
/// not move. The edge is read where it was followed down the page
/// (`track`, TrackEdge, whatever the placing), or, where fewer than
/// kMinEdgeLines lines show it there, where the placing put it. False
/// where neither shows it on as many, or the others fix no plane.
bool EdgeOffRules(const std::vector<PlaneSample>& xs, const std::vector<PlaneSample>& track, double edgeCentre,
                  double* off) {
  std::vector<PlaneSample> edge, others;
  for (const PlaneSample& s : xs) (s.v == edgeCentre ? edge : others).push_back(s);
  if (track.size() >= kMinEdgeLines) edge = track;
  double c[3];
  if (edge.size() < kMinEdgeLines || others.size() < kMinCentres || !FitPlane(others, kCentreFloorDots, c))
    return false;
  std::vector<double> reads;
  for (const PlaneSample& s : edge) reads.push_back(c[0] + c[1] * s.px + c[2] * s.py - s.v);
  *off = Median(reads);
  return true;
}

}  // namespace

std::vector<PlaneSample> TrackEdge(const InkImage& img, const GridSighting& g, const FitRule& edge,
                                   const CentreLines& lines) {
  const RuleWindow w = WindowOf(edge, g.pixelsPerDotY, 0);
  std::vector<PlaneSample> found;
  const int count = static_cast<int>(std::ceil((lines.bottom - lines.top) / lines.step));
  const int middle = std::clamp(static_cast<int>(std::lround((g.midY - lines.top) / lines.step)), 0, count);
  const double start = EdgeStart(img, g, lines, middle, w.half);
  for (const int dir : {1, -1}) {
    for (int k = dir > 0 ? middle : middle - 1; k >= 0 && k < count; k += dir) {
      const double py = lines.top + k * lines.step;
      // Down from the middle each line is added last, up from it first.
      const double x = found.empty() ? start + g.shear * (py + 0.5 - g.midY)
                                     : dir > 0       ? found.back().px
                                                     : found.front().px;
      double c = 0;
      // The first line is looked for anywhere in the window's reach.
      const double slack = found.empty() ? w.half : kTrackSlackPixels;
      if (!LineCentre(img, w, static_cast<int>(py), x, &c) || std::abs(c - x) > slack ||
          !PaperBetween(img, static_cast<int>(py), c - kMarginClearDots * g.pixelsPerDotY, c - w.half))
        continue;
      if (dir > 0) found.push_back({c, static_cast<int>(py) + 0.5, edge.centre});
      else found.insert(found.begin(), {c, static_cast<int>(py) + 0.5, edge.centre});
    }
  }
  return found;
}

bool GrowFromEdge(const InkImage& img, const GridSighting& g, const std::vector<FitRule>& rules,
                  const std::vector<PlaneSample>& track, PatternPlacing* p, double* shear) {
  const FitRule* edge = nullptr;
  double farX = 0;
  for (const FitRule& r : rules) {
    if (r.unit == 0) edge = &r;
    farX = std::max(farX, r.centre);
  }
  if (!edge || track.size() < kMinEdgeLines) return false;
  const double s0 = g.pixelsPerDotY;
  // First the heavy stretches beside the edge at the sighted scale, from
  // the edge as it runs between the lines it was found on.
  auto fromEdge = [&](double X, double py) {
    auto below = [&](const PlaneSample& e) { return e.py > py + 0.5; };
    const auto next = std::find_if(track.begin(), track.end(), below);
    if (next == track.begin() || next == track.end()) return std::nan("");
    const auto last = next - 1;
    const double t = (py + 0.5 - last->py) / (next->py - last->py);
    return last->px + t * (next->px - last->px) + (X - edge->centre) * s0;
  };
  std::vector<FitRule> first;
  for (const FitRule& r : rules)
    if (r.unit == 0 || r.width >= kHeavyRuleDots) first.push_back(r);
  std::vector<PlaneSample> xs;
  double a[3];
  MeasureCentres(img, g, first, g.leftX, s0, 0, 0, kGrowFirstDots, fromEdge, &xs);
  if (!FitCentrePlane(xs, a)) return false;
  auto planed = [&](double X, double py) { return LineX(a, X, py + 0.5); };
  for (double reach = kGrowFirstDots; reach < farX;) {
    reach *= kGrowReach;
    MeasureCentres(img, g, rules, g.leftX, 1 / a[1], 0, 0, reach, planed, &xs);
    if (!FitCentrePlane(xs, a)) return false;
  }
  *p = PatternPlacing();
  p->pixelsPerDot = 1 / a[1];
  p->edgeX = (-a[0] - a[2] * g.midY) / a[1];
  *shear = -a[2] / a[1];
  return true;
}

bool DenseRuler(const SheetModel& model) { return model.metrics.rowLength - 1 < kCleanGapDots; }

bool CentresHeldToEdge(const InkImage& img, const GridSighting& g, const SheetModel& model,
                       const std::vector<FitRule>& centres, const std::vector<PlaneSample>& track, bool vouched,
                       const std::string& refusal, PatternPlacing* p, double a[3], std::vector<PlaneSample>* xs,
                       std::string* error) {
  const double edgeCentre = model.rules.front().centre(), unit = model.metrics.rowLength;
  for (int pass = 0; pass < 2; ++pass) {
    double off = 0;
    const bool measured = FitRuleCentres(img, g, *p, centres, a, xs);
    if (measured && pass == 0 && vouched && !EdgeOffRules(*xs, track, edgeCentre, &off)) return true;
    if (!measured || !EdgeOffRules(*xs, track, edgeCentre, &off)) {
      *error = refusal;
      return false;
    }
    const double units = std::round(off / unit);
    if (std::abs(off - units * unit) > kEdgeUnitSlackDots || (pass == 1 && units != 0)) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "the grid's rules put its left edge %.1f dots from where it stands", off);
      *error = buf;
      return false;
    }
    if (units == 0) return true;
    p->edgeX += units * unit * p->pixelsPerDot;
  }
  return true;
}

}  // namespace glyfrule
