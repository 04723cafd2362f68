// Registration: the model's ruler placed along the sighted grid, then
// planes fitted to every rule's centre and to the rules' ends, giving
// the frame from the sheet's dots to the page's pixels.
#include "read/registration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "read/job_words.h"
#include "read/rule_pattern.h"
#include "read/sheet_model.h"
#include "read/whole_dots.h"
#include "setup/derive_metrics.h"

namespace glyfrule {

namespace {

// Tunables of the registration.
//
// What the page must be to be registered at all.
constexpr double kMaxScaleApart = 0.008;    // with only the page to say which ruler it shows, y may be
                                            // stretched against x by this share: what paper feed adds
                                            // on most scanners, and under 1/R for every R a page shows
constexpr double kMaxStretchApart = 0.02;   // where the label line names the ruler: a sheet feeder and
                                            // its optics stretch each axis by up to 1 %, either way
constexpr double kSightedScaleSlack = 0.012;// the sighted y scale is off by up to this: its rules' ends
                                            // are found where numbers and blur may lengthen them
constexpr double kFittedScaleSlack = 0.001;  // the fitted scales' own uncertainty through blur and JPEG
                                             // (a tenth of a dot end to end is 0.4 per mil each way).
                                             // A ruler of units R read as R +- 1 is refused where 1/R
                                             // passes this and the stretch the paper added the same
                                             // way: always up to R = 110, against a full stretch up to
                                             // R = 58; beyond, only the label line tells them apart
constexpr double kMinExplainedShare = 0.75; // the pattern's placing must show this share of its rule ink
                                            // net of ink misplaced: the job's own ruler shows nine tenths
                                            // or more through blur and JPEG, one of other units (that no
                                            // searched scale fits) three fifths at most
constexpr double kMinLeadDots = 3;          // and every placing at other units must leave this much more
                                            // ink unexplained: a 4-dot rule where a 1-dot one belongs
//
// The fine fit.
constexpr double kEndClearRows = 64;   // px kept clear of the rules' ends, where numbers and blur meet them
constexpr double kCleanGapDots = 3;    // a rule closer than this to a neighbour has no clean centre
constexpr double kFlankDots = 2;       // paper taken either side of a rule for its centre's window
constexpr double kMirrorDots = 1e-6;   // neighbours' gaps and widths that agree to this mirror each other
constexpr float kTouchInk = 0.3f;      // ink at a window's side: a glyph touches the rule there
constexpr int kCentreShifts = 12;      // times a mirrored stretch's window is moved onto the centroid it
                                       // holds: each step takes off a third or more of what is left of
                                       // the offset (its neighbours' ink comes in at one end as its own
                                       // leaves at the other), a dozen steps leave a hundredth of the
                                       // two pixels a sighting's skew may put it off
constexpr double kCentreSettledPixels = 0.01;  // a step that moves the window less than this ends them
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
constexpr double kMinInkShare = 0.4;   // a line's window holds at least this share of the rule's ink,
                                       // as wide as the page shows its class of rules (the placing's
                                       // spread: thinning leaves a 600-dpi hairline one pixel of its two)
constexpr double kLeastShownDots = 0.25;  // dots of ink a rule is taken to show at the least, however
                                          // thin its class reads: a window holds more than noise
constexpr size_t kMinCentres = 20;     // centres, line by line, that fix a plane with room to spare
constexpr double kCentreBudget = 60000;  // centres a page, at most: past that the plane's error, a tenth
                                         // of a dot over the root of their number, no longer matters
constexpr double kCentreStepDots = 2;  // dots between the lines a rule's centre is taken on, down each rule
constexpr double kLeastCentreStepRows = 3;  // px between those lines at the least
constexpr double kCentreFloorDots = 0.25;  // centres within this of the plane are always kept
constexpr double kEndFloorDots = 0.5;  // ends within this of the plane are always kept
constexpr int kEndReachRows = 96;      // px searched either side of a rule's sighted end
constexpr int kClearEndRows = 6;       // px beyond an end that must stay lighter than halfway
constexpr double kHeavyRuleDots = 4;   // rules this wide show clean bottom ends in any blur
constexpr size_t kMinTopSupport = 3;   // hairline tops that must share the top line to stand for the edge's
constexpr double kEdgeTopSlackDots = 2;  // the edge's top may stand this far above the line the hairlines'
                                         // tops share and still be taken: blur ends a hairline a dot or so
                                         // short of a heavy rule. Further up, a blot lengthened it
constexpr double kTopLineShare = 0.5;   // share of the hairlines' tops a line must hold to say so: on a
                                        // clean page of small type three in four or more lie on the top
                                        // line, the rest under the numbers; a 1-bit scan's broken
                                        // hairlines end all over, a fifth on any one line at most
constexpr int kNumberedUnits = 5;      // every fifth unit's rule carries the scale's number atop it
constexpr double kClearTopDots = 2;    // dots beside a hairline, either side of it, that stand paper just
                                       // below a top of its own: a number or a blot standing on the rule
                                       // is wider than the hairline, and inks them
constexpr double kStrayEndDots = 1;    // ends of a scan lie within this of their plane (half a pixel
                                       // at 200 dpi): a fit whose ends scatter further rests on a few
                                       // moved ones, a blot's or an erasure's
constexpr size_t kStrayCandidates = 24;  // ends of each kind tried for the plane they share: 24 x 276
                                         // triples either way at most, spread over the ruler, a few ms
constexpr double kMostStrayShare = 0.25;  // of the ends, at most this share may be moved so: more, and
                                          // the page itself is not flat, which no end can be left out for
//
// Naming the units of a ruler that is not the job's.
constexpr int kUnitCandidates = 2;     // row lengths either side of the gaps' own that are tried
constexpr double kEdgeAgreeDots = 3;   // another ruler is named only where its x = 0 falls within this of
                                       // the leftmost rule sighted, as the job's own edge would: a rule's
                                       // blur and toner beside it. A placing with its edge elsewhere (off
                                       // the page, or on paper among the rules) lays a few of its rules
                                       // where the page has some and explains those alone

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

/// The robust spread (kMadToSigma median absolute deviations) of `samples`
/// off the plane `c`, in the plane's units.
double RobustDeviation(const std::vector<PlaneSample>& samples, const double c[3]) {
  std::vector<double> dev;
  for (const PlaneSample& p : samples) dev.push_back(std::abs(p.v - (c[0] + c[1] * p.px + c[2] * p.py)));
  return kMadToSigma * Median(dev);
}

/// A printed rule of the model with the paper beside it.
struct FitRule {
  int unit = 0;
  double centre = 0, width = 0;  // dots
  double gap = 0;                // dots of paper to the nearer neighbour
};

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

/// The stretches of ink that rules closer than kCleanGapDots print
/// together (units 2 and 3 dots apart, where each unit's rule runs into
/// the fifth and tenth units' wide ones), where that stretch has
/// neighbours that mirror each other: as wide, as far off either side.
/// Their blur then reaches into its window alike from both sides, so
/// the ink's centre there is the stretch's own, with no paper clear of
/// the blur beside it. The window reaches halfway into each gap.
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

/// A rule's window on a pixel row: how far it reaches either side of
/// where the rule is looked for, and the ink it must hold, px.
struct RuleWindow {
  double half = 0, leastInk = 0;
  bool mirrored = false;  ///< a stretch whose neighbours mirror each other (MirroredStretches)
};

/// The window of `r` at `sx` px a dot, its class of rules showing
/// `spread` dots wider than printed. A rule with clean paper beside it
/// takes kFlankDots of it and a pixel; a mirrored stretch reaches halfway
/// into the gaps either side.
RuleWindow WindowOf(const FitRule& r, double sx, double spread) {
  RuleWindow w;
  w.mirrored = r.unit < 0;
  w.half = w.mirrored ? (r.width + r.gap) / 2 * sx
                      : std::min((r.width / 2 + kFlankDots) * sx + 1, (r.width + r.gap) / 2 * sx);
  w.leastInk = kMinInkShare * std::max(kLeastShownDots, r.width + spread) * sx;
  return w;
}

/// The centre, px, of a rule's ink on pixel row `y` looked for at pixel
/// x `x` through window `w`: a rule with clean paper beside it where both
/// the window's ends are paper (a glyph touches it elsewhere), a mirrored
/// stretch where its ink settles the window (MirroredCentre) within the
/// window's reach. False where the window leaves the image or the rule
/// does not show there.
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

/// Pixel rows between which the rules' centres are taken, and the step
/// down them: every other dot or so, sparser where `rules` rules are so
/// many that kCentreBudget would be passed.
struct CentreLines {
  double top = 0, bottom = 0, step = 0;
};
CentreLines LinesOf(const GridSighting& g, size_t rules) {
  const double rows = (g.bottomY - g.topY) * rules;
  const double step =
      std::max({kLeastCentreStepRows, std::round(kCentreStepDots * g.pixelsPerDotY), std::ceil(rows / kCentreBudget)});
  return {g.topY + kEndClearRows, g.bottomY - kEndClearRows, step};
}

/// The centres of `rules` (those with clean paper beside them, and the
/// mirrored stretches) up to `mostX` dots, line by line, into `*xs`, each
/// looked for where `look(X, py)` says rule X stands on pixel row py
/// (NaN: not there), with the top line square to the rules (`g`'s
/// shear, the sheet's x = 0 at deskewed px `edgeX`).
template <typename Look>
void MeasureCentres(const InkImage& img, const GridSighting& g, const std::vector<FitRule>& rules, double edgeX,
                    double sx, double spread, double heavySpread, double mostX, Look look,
                    std::vector<PlaneSample>* xs) {
  xs->clear();
  const CentreLines lines = LinesOf(g, rules.size());
  for (const FitRule& r : rules) {
    if ((r.gap < kCleanGapDots && r.unit >= 0) || r.centre > mostX) continue;
    const RuleWindow w = WindowOf(r, sx, r.width >= kHeavyRuleDots ? heavySpread : spread);
    const double tilt = g.shear * (edgeX + r.centre * sx - g.leftX);  // the top line is square to the rules
    for (double py = lines.top - tilt; py < lines.bottom - tilt; py += lines.step) {
      const double x = look(r.centre, py);
      double centre = 0;
      if (std::isfinite(x) && LineCentre(img, w, static_cast<int>(py), x, &centre))
        xs->push_back({centre, static_cast<int>(py) + 0.5, r.centre});
    }
  }
}

/// Pixel x where the x plane `a` puts rule X on the pixel row from `py`
/// down.
double PlaneX(const double a[3], double X, double py) {
  return (X - a[0] - a[2] * (py + 0.5)) / a[1];
}

/// The x plane X = a0 + a1 px + a2 py from every rule's centre, line by
/// line: first in windows the placing puts, then in windows the first
/// plane puts. `*samples` keeps the last pass's centres.
bool FitRuleCentres(const InkImage& img, const GridSighting& g, const PatternPlacing& p,
                    const std::vector<FitRule>& rules, double a[3], std::vector<PlaneSample>* samples) {
  const double sx = p.pixelsPerDot;
  auto placed = [&](double X, double py) {
    const double deskewed = p.edgeX + X * sx;
    return deskewed + g.shear * (py + 0.5 - g.midY);
  };
  auto planed = [&](double X, double py) { return PlaneX(a, X, py); };
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0)
      MeasureCentres(img, g, rules, p.edgeX, sx, p.spreadDots, p.heavySpreadDots, 1e300, placed, samples);
    else
      MeasureCentres(img, g, rules, p.edgeX, sx, p.spreadDots, p.heavySpreadDots, 1e300, planed, samples);
    if (samples->size() < kMinCentres || !FitPlane(*samples, kCentreFloorDots, a) || !(std::abs(a[1]) > 0))
      return false;
  }
  return true;
}

/// 255 less the grey level at a continuous position (pixel centres at
/// i + 0.5), bilinear; -1 off the image.
double Darkness(const InkImage& img, double x, double y) {
  const double fx = x - 0.5, fy = y - 0.5;
  if (!(fx >= 0 && fy >= 0 && fx < img.width - 1 && fy < img.height - 1)) return -1;
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const double tx = fx - x0, ty = fy - y0;
  const l_uint32* l0 = img.Line(y0);
  const l_uint32* l1 = img.Line(y0 + 1);
  const double a = GET_DATA_BYTE(l0, x0), b = GET_DATA_BYTE(l0, x0 + 1);
  const double c = GET_DATA_BYTE(l1, x0), d = GET_DATA_BYTE(l1, x0 + 1);
  return 255 - ((a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty);
}

/// The lines parallel to the bottoms in `bottoms` that at least
/// kMinTopSupport of the hairlines' `tops` share, to within a dot (or a
/// pixel, on a coarser scan), as each top's level (pixel row less the
/// bottoms' slope times its column) with the levels of those lines.
struct TopLines {
  double slope = 0;            ///< pixel rows per pixel column along the bottoms
  double agree = 0;            ///< px within which tops share a line
  std::vector<double> level;   ///< of each top, as `tops` lists them
  std::vector<double> shared;  ///< lines' levels, lowest on the page first
  std::vector<size_t> support; ///< tops on each line of `shared`
  double LevelOf(const PlaneSample& p) const { return p.py - slope * p.px; }
};

/// The top lines of `tops` along `bottoms` (see TopLines). False when
/// the bottoms give no slope; `shared` is empty where no line has the
/// support.
bool FindTopLines(const std::vector<PlaneSample>& bottoms, const std::vector<PlaneSample>& tops,
                  double pixelsPerDot, TopLines* lines) {
  double n = 0, mx = 0, my = 0, sxx = 0, sxy = 0;
  for (const PlaneSample& p : bottoms) n += 1, mx += p.px, my += p.py;
  if (n < 2) return false;
  mx /= n, my /= n;
  for (const PlaneSample& p : bottoms) sxx += (p.px - mx) * (p.px - mx), sxy += (p.px - mx) * (p.py - my);
  if (!(sxx > 0)) return false;
  lines->slope = sxy / sxx;
  // A dot, or a pixel where that is coarser: each end is placed to about
  // half a pixel.
  lines->agree = std::max(pixelsPerDot, 1.0);
  for (const PlaneSample& p : tops) lines->level.push_back(lines->LevelOf(p));
  std::vector<double> sorted = lines->level;
  std::sort(sorted.begin(), sorted.end(), std::greater<double>());
  for (size_t i = 0; i + kMinTopSupport <= sorted.size(); ++i)
    if (sorted[i] - sorted[i + kMinTopSupport - 1] <= lines->agree &&
        (lines->shared.empty() || lines->shared.back() - sorted[i] > lines->agree))
      lines->shared.push_back(sorted[i]);
  for (const double l : lines->shared)
    lines->support.push_back(std::count_if(lines->level.begin(), lines->level.end(),
                                           [&](double v) { return std::abs(v - l) <= lines->agree; }));
  return true;
}

/// Adds to `*ends` the tops in `tops` that lie on line `k` of `lines`.
void TopsOnLine(const TopLines& lines, size_t k, const std::vector<PlaneSample>& tops, std::vector<PlaneSample>* ends) {
  for (size_t j = 0; j < tops.size(); ++j)
    if (std::abs(lines.level[j] - lines.shared[k]) <= lines.agree) ends->push_back(tops[j]);
}

/// Adds to `*ends` the tops in `tops` that lie on the top line: the
/// line of `lines` lowest on the page, since a number only lengthens a
/// rule. False when `lines` has none.
bool TopsBesideNumbers(const TopLines& lines, const std::vector<PlaneSample>& tops, std::vector<PlaneSample>* ends) {
  if (lines.shared.empty()) return false;
  TopsOnLine(lines, 0, tops, ends);
  return true;
}

/// The line of `lines` that holds kTopLineShare of the hairlines' tops
/// and that the clean top `edge` (the left edge's) stands more than
/// kEdgeTopSlackDots above; -1 where none. No number stands on the edge,
/// and a number or a blot only lengthens a rule: an edge's top above a
/// line that half the hairlines share is a blot's. One below it is
/// taken, as ever: the numbers of large type overhang most hairlines,
/// and a blurred coarse scan breaks many short of their tops.
int LineBelowEdge(const TopLines& lines, const PlaneSample& edge, double pixelsPerDot) {
  const double slack = std::max(kEdgeTopSlackDots * pixelsPerDot, lines.agree);
  const double level = lines.LevelOf(edge);
  for (size_t i = 0; i < lines.shared.size(); ++i)
    if (lines.support[i] >= kTopLineShare * lines.level.size() && level < lines.shared[i] - slack)
      return static_cast<int>(i);
  return -1;
}

/// Pixel x, at pixel row `py`, of the line X = a0 + a1 px + a2 py of
/// the x plane `a`.
double LineX(const double a[3], double X, double py) { return (X - a[0] - a[2] * py) / a[1]; }

/// Where the rule at X = `X` of the x plane `a` ends, searched from pixel
/// row `from` outwards (`dir` +1 down, -1 up): the row where the grey
/// level crosses halfway from the rule's to the paper's just beyond the
/// sighted end, with kClearEndRows lighter than that beyond it. Grey is
/// linear in the scanner's blur, where ink (with its dead zone at the
/// paper) would pull both ends inwards. False where the rule stands
/// less than `leastContrast` grey levels above the paper or no end
/// shows. `*halfway`, when given, gets the darkness halfway from the
/// paper's to the rule's.
bool FindRuleEnd(const InkImage& img, const double a[3], double X, double from, double dir, double leastContrast,
                 double* cross, double* halfway = nullptr) {
  auto dark = [&](double py) { return Darkness(img, LineX(a, X, py), py); };
  std::vector<double> inside, outside;
  for (int k = 0; k < kEndReachRows / 2; ++k) {
    inside.push_back(dark(from - dir * k + 0.5));
    outside.push_back(dark(from + dir * (kEndReachRows + kClearEndRows + k) + 0.5));
  }
  const double rule = Median(inside), paper = Median(outside);
  if (paper < 0 || rule - paper < leastContrast) return false;
  const double halfLevel = (rule + paper) / 2;
  if (halfway) *halfway = halfLevel;
  double prev = dark(from + 0.5);
  for (int k = 1; k < 2 * kEndReachRows; ++k) {
    const double py = from + dir * k + 0.5;
    const double v = dark(py);
    if (v < 0) return false;
    if (v < halfLevel && prev >= halfLevel) {
      bool clear = true;
      for (int j = 1; j <= kClearEndRows && clear; ++j) {
        const double t = dark(py + dir * j);
        clear = t >= 0 && t < halfLevel;
      }
      if (clear) {
        *cross = py - dir * (halfLevel - v) / (prev - v);
        return true;
      }
    }
    prev = v;
  }
  return false;
}

/// Whether the rule at X = `X` of the x plane `a`, of `halfWidth` px
/// either side of it, runs on beside the line past the end found at
/// pixel row `cross` (`dir` outwards): a pixel beyond its side, on
/// either hand, stays darker than `halfway` over the kClearEndRows rows
/// past it. There the search left a rule the plane's line drifts off (a
/// narrow rule of a coarse or resampled page), which has not ended.
bool RunsOnBeside(const InkImage& img, const double a[3], double X, double cross, double dir, double halfWidth,
                  double halfway) {
  for (const double side : {-(halfWidth + 1), halfWidth + 1}) {
    bool dark = true;
    for (int k = 1; k <= kClearEndRows && dark; ++k) {
      const double py = cross + dir * k;
      dark = Darkness(img, LineX(a, X, py) + side, py) >= halfway;
    }
    if (dark) return true;
  }
  return false;
}

/// Whether the hairline at X = `X` of the x plane `a`, whose top was
/// found at pixel row `top`, stands on its own there: the paper
/// kClearTopDots either side of it stays lighter than `halfway` over the
/// kClearEndRows rows below its top. A top that a number or a blot
/// lengthened has their ink beside it; so, on a ruler whose rules stand
/// closer than that, has every top, and none is taken as its own.
bool StandsClear(const InkImage& img, const double a[3], double X, double top, double halfway,
                 double pixelsPerDot) {
  const double beside = (0.5 + kClearTopDots) * pixelsPerDot;
  for (int k = 1; k <= kClearEndRows; ++k) {
    const double py = top + k;
    const double x = LineX(a, X, py);
    for (const double side : {-beside, beside}) {
      const double v = Darkness(img, x + side, py);
      if (v < 0 || v >= halfway) return false;
    }
  }
  return true;
}

/// Whether the clean top `edge` (the left edge's) stands more than
/// kEdgeTopSlackDots below the top line of `clear`, the lines of the
/// hairlines' tops that StandsClear: the lowest on the page of those
/// kMinTopSupport of them share, where it holds kTopLineShare of them.
/// Nothing else shortens a hairline on a grey scan, and a number or a
/// blot that lengthens one inks the paper beside it: an edge's top under
/// the line half the others stand on by themselves was cut short, by an
/// erasure or a light smudge.
bool EdgeCutShort(const TopLines& clear, const PlaneSample& edge, double pixelsPerDot) {
  if (clear.shared.empty() || clear.support[0] < kTopLineShare * clear.level.size()) return false;
  const double slack = std::max(kEdgeTopSlackDots * pixelsPerDot, clear.agree);
  return clear.LevelOf(edge) > clear.shared[0] + slack;
}

/// The y plane `b` refitted without the few ends of `*ends` that a blot
/// or an erasure moved, where the rest lie on one plane to within
/// kStrayEndDots (or a pixel, on a coarser scan) and those left out are
/// at most kMostStrayShare of them; `*ends` keeps those the plane stands
/// on. Least squares lets two ends moved far tilt the plane so that
/// every end lies off it, and no trimming by their scatter undoes that:
/// the plane is the one the most ends share of those through three of
/// them, two of one kind (bottoms, tops) and one of the other, each kind
/// taken from at most kStrayCandidates ends spread over the ruler. Ends
/// and `b` as given where the ends lie that close already, no plane
/// holds enough of them, or it would leave out an end of `ranOn`.
void LeaveOutStrays(double pixelsPerDot, const std::vector<PlaneSample>& ranOn, std::vector<PlaneSample>* ends,
                    double b[3]) {
  std::vector<PlaneSample>& e = *ends;
  const size_t n = e.size();
  const double reach = std::max(kStrayEndDots, 1 / pixelsPerDot);
  if (n < 4 || RobustDeviation(e, b) <= reach) return;
  auto within = [&](const double c[3], const PlaneSample& s) {
    return std::abs(s.v - (c[0] + c[1] * s.px + c[2] * s.py)) <= reach;
  };
  // Each kind's ends, spread over the ruler.
  std::vector<const PlaneSample*> kinds[2];
  for (const PlaneSample& s : e) kinds[s.v != e.front().v].push_back(&s);
  for (auto& kind : kinds) {
    std::vector<const PlaneSample*> spread;
    const size_t step = (kind.size() + kStrayCandidates - 1) / kStrayCandidates;
    for (size_t i = 0; i < kind.size(); i += std::max<size_t>(step, 1)) spread.push_back(kind[i]);
    kind.swap(spread);
  }
  size_t bestCount = 0;
  double best[3] = {0, 0, 0};
  for (int two = 0; two < 2; ++two) {
    const auto& pairs = kinds[two];
    const auto& ones = kinds[1 - two];
    for (size_t i = 0; i < pairs.size(); ++i)
      for (size_t j = i + 1; j < pairs.size(); ++j)
        for (const PlaneSample* one : ones) {
          double c[3];
          if (!FitPlane({*pairs[i], *pairs[j], *one}, 0, c)) continue;
          const size_t count = std::count_if(e.begin(), e.end(), [&](const PlaneSample& s) { return within(c, s); });
          if (count > bestCount) bestCount = count, std::copy(c, c + 3, best);
        }
  }
  if (bestCount < 3 || static_cast<double>(n - bestCount) > kMostStrayShare * static_cast<double>(n)) return;
  // An end where the search left a rule running on beside the x plane's
  // line says the plane misses the rule there, not that the rule was
  // moved: the ends stand as found, and the fit shows it.
  std::vector<PlaneSample> kept;
  for (const PlaneSample& s : e) {
    if (within(best, s)) kept.push_back(s);
    else if (std::any_of(ranOn.begin(), ranOn.end(), [&](const PlaneSample& r) { return r.px == s.px && r.py == s.py; }))
      return;
  }
  double c[3];
  if (!FitPlane(kept, kEndFloorDots, c)) return;
  e.swap(kept);
  std::copy(c, c + 3, b);
}

/// The rules' ends FitRuleEnds fits to, as found along the x plane.
struct RuleEnds {
  std::vector<PlaneSample> heavy;      ///< the heavy rules' bottoms and clean tops, in the order found
  std::vector<size_t> cleanTops;       ///< where those tops stand in `heavy`
  std::vector<PlaneSample> bottoms;    ///< the heavy rules' bottoms alone
  std::vector<PlaneSample> lightTops;  ///< the hairlines' tops
  std::vector<PlaneSample> clearTops;  ///< those of them that StandsClear
  std::vector<PlaneSample> ranOn;      ///< heavy ends where the rule RunsOnBeside the line
};

/// The ends of `rules` (see RuleEnds) along the x plane `a`, each sought
/// kEndReachRows either side of the sighted one and kept where the
/// paper beyond it is the page's own. The fifth units' tops carry the
/// scale's numbers, and are not sought.
RuleEnds FindRuleEnds(const InkImage& img, const GridSighting& g, const PatternPlacing& p, const SheetModel& model,
                      const std::vector<FitRule>& rules, const double a[3]) {
  // A coarser scan spreads the same ink over a wider pixel, and the
  // contrast falls with the dot's share of it.
  const double leastContrast = kMinInkContrast * std::min(1.0, g.pixelsPerDotY);
  RuleEnds ends;
  for (const FitRule& r : rules) {
    const bool light = r.unit != 0 && r.width < kHeavyRuleDots;
    const double tilt = g.shear * (p.edgeX + r.centre * p.pixelsPerDot - g.leftX);
    for (int end = light ? 1 : 0; end < 2; ++end) {
      if (end == 1 && r.unit % kNumberedUnits == 0 && r.unit != 0) break;
      const double dir = end == 0 ? 1 : -1;  // outwards: down at the bottom, up at the top
      // The sighted end, reached past; the label line lies further below.
      const double from = (end == 0 ? g.bottomY : g.topY) - tilt - dir * kEndReachRows;
      double cross = 0, halfway = 0;
      if (!FindRuleEnd(img, a, r.centre, from, dir, leastContrast, &cross, &halfway)) continue;
      // Past a seen edge of the paper the image was painted paper: a rule
      // seems to end there, wherever it ends.
      const double beyond = cross + dir * kClearEndRows;
      if (!img.paper.OnPaper(LineX(a, r.centre, beyond), beyond)) continue;
      const PlaneSample e{LineX(a, r.centre, cross), cross, double(end == 0 ? model.rulesBottom : model.rulesTop)};
      if (light) {
        ends.lightTops.push_back(e);
        if (StandsClear(img, a, r.centre, cross, halfway, p.pixelsPerDot)) ends.clearTops.push_back(e);
        continue;
      }
      if (end == 1) ends.cleanTops.push_back(ends.heavy.size());
      else ends.bottoms.push_back(e);
      if (RunsOnBeside(img, a, r.centre, cross, dir, r.width / 2 * p.pixelsPerDot, halfway)) ends.ranOn.push_back(e);
      ends.heavy.push_back(e);
    }
  }
  return ends;
}

/// The y plane Y = b0 + b1 px + b2 py from the rules' bottom ends
/// (model.rulesBottom) and the left edge's top end (model.rulesTop),
/// along the x plane `a`. The heavy rules' bottoms and the edge's top are
/// the clean ends (numbers stand on the fifth units' tops, a hairline's
/// end fades in blur); the hairlines' tops stand in for the edge's where
/// the scan cut it off, where a blot lengthened it above the line
/// most of them share, or where it stands below the line most of those
/// clear of the numbers share: the whole top line hangs on that one end.
/// A few ends off the plane the rest share, a blot's or an erasure's,
/// are left out (LeaveOutStrays); `*samples` keeps the ends fitted.
bool FitRuleEnds(const InkImage& img, const GridSighting& g, const PatternPlacing& p, const SheetModel& model,
                 const std::vector<FitRule>& rules, const double a[3], double b[3],
                 std::vector<PlaneSample>* samples, std::string* error) {
  RuleEnds found = FindRuleEnds(img, g, p, model, rules, a);
  std::vector<PlaneSample>& ys = *samples;  // the heavy rules' ends, in the order found
  ys = std::move(found.heavy);
  const std::vector<size_t>& cleanTops = found.cleanTops;
  const std::vector<PlaneSample>& bottoms = found.bottoms;
  const std::vector<PlaneSample>& lightTops = found.lightTops;
  const std::vector<PlaneSample>& clearTops = found.clearTops;
  TopLines lines;
  const bool haveLines = FindTopLines(bottoms, lightTops, g.pixelsPerDotY, &lines);
  // A clean top a blot lengthened gives way to the hairlines' tops on the
  // line it stands above. A 1-bit scan's hairlines, a pixel wide or
  // broken, end short of their tops: they say nothing against it.
  int lineOverEdge = -1;
  size_t tops = cleanTops.size();
  for (auto at = cleanTops.rbegin(); haveLines && !img.bilevel && at != cleanTops.rend(); ++at)
    if (const int line = LineBelowEdge(lines, ys[*at], g.pixelsPerDotY); line >= 0) {
      lineOverEdge = line, --tops;
      ys.erase(ys.begin() + static_cast<long>(*at));
    }
  // One cut short gives way likewise to the hairlines' tops that stand
  // on their own, on the line it stands below.
  TopLines clear;
  bool cutShort = false;
  if (tops > 0 && lineOverEdge < 0 && !img.bilevel && FindTopLines(bottoms, clearTops, g.pixelsPerDotY, &clear))
    for (auto at = cleanTops.rbegin(); at != cleanTops.rend(); ++at)
      if (EdgeCutShort(clear, ys[*at], g.pixelsPerDotY)) {
        cutShort = true, --tops;
        ys.erase(ys.begin() + static_cast<long>(*at));
      }
  // Where no clean top shows, the hairlines' tops on a line parallel to
  // the bottoms' that the scale's numbers do not overhang stand in:
  // lowest on the page, since a number only lengthens a rule.
  if (tops == 0 && lineOverEdge >= 0) TopsOnLine(lines, static_cast<size_t>(lineOverEdge), lightTops, &ys);
  else if (tops == 0 && cutShort) TopsOnLine(clear, 0, clearTops, &ys);
  else if (tops == 0 && !(haveLines && TopsBesideNumbers(lines, lightTops, &ys))) {
    *error = "cannot find the top of the grid's rules";
    return false;
  }
  if (ys.size() < 3 || !FitPlane(ys, kEndFloorDots, b)) {
    *error = "cannot find the ends of the grid's rules";
    return false;
  }
  LeaveOutStrays(g.pixelsPerDotY, found.ranOn, &ys, b);
  return true;
}

std::string UnitsMessage(double unit, const SheetModel& model) {
  char buf[80];
  const long whole = std::lround(unit);
  if (whole == model.metrics.rowLength)
    std::snprintf(buf, sizeof buf, "the ruler's units are %.1f dots apart; ", unit);
  else
    std::snprintf(buf, sizeof buf, "the ruler's units are %ld dots apart; ", whole);
  return buf + model.jobName + " prints " + std::to_string(model.metrics.rowLength);
}

/// A page whose label names the ruler, but whose x and y scales differ
/// more than a scan stretches a page.
std::string StretchMessage(double apart) {
  char buf[120];
  std::snprintf(buf, sizeof buf, "its x scale is %.1f%% %s than its y scale, more than a scan stretches a page",
                100 * std::abs(apart - 1), apart > 1 ? "larger" : "smaller");
  return buf;
}

/// Why no placing of the model's pattern explains the page: the units of
/// another ruler that does (row lengths near the spacing of the rules
/// the sighting found, each tried as a whole pattern, its left edge on
/// the leftmost rule sighted), else how little of the model's ink shows.
std::string WhyNoPlacing(const GridSighting& g, const SheetModel& model, const PatternPlacing& best,
                         double inkStepDots) {
  std::vector<double> gaps;
  for (size_t i = 1; i < g.columns.size(); ++i) gaps.push_back((g.columns[i] - g.columns[i - 1]) / g.pixelsPerDotY);
  const double spacing = Median(gaps);
  std::vector<int> tried;
  int bestUnit = 0;
  double bestShare = kMinExplainedShare;
  // The sighting may have seen every rule, or only the heavy ones five units apart.
  for (double guess : {spacing, spacing / 5}) {
    for (int d = -kUnitCandidates; d <= kUnitCandidates; ++d) {
      const int R = static_cast<int>(std::lround(guess)) + d;
      if (R < 2 || R == model.metrics.rowLength || std::find(tried.begin(), tried.end(), R) != tried.end())
        continue;
      tried.push_back(R);
      JobSettings other;
      other.rowLength = static_cast<uint16_t>(R);
      const GridMetrics m = DeriveMetrics(other);
      const SheetModel alt = BuildSheetModel(other, m, model.range);
      PatternPlacing p;
      if (!PlaceRulePattern(g.profile, RuleCells(alt), R, g.pixelsPerDotY,
                            kMaxScaleApart + kSightedScaleSlack, &p, inkStepDots))
        continue;
      const double edgeCentre = p.edgeX + alt.rules.front().width / 2.0 * p.pixelsPerDot;
      if (std::abs(edgeCentre - g.leftX) > kEdgeAgreeDots * p.pixelsPerDot) continue;
      if (p.explained() > bestShare && p.leadDots >= kMinLeadDots) bestShare = p.explained(), bestUnit = R;
    }
  }
  if (bestUnit) return UnitsMessage(bestUnit, model);
  char buf[160];
  std::snprintf(buf, sizeof buf, "the grid's rules do not fit the ruler %s prints (%.0f%% of its rule ink where it belongs)",
                model.jobName.c_str(), 100 * std::max(0.0, best.explained()));
  return buf;
}

/// The deskewed columns [*first, *last) of `g`'s profile that lie on the
/// paper from the rules' top to their bottom: the whole profile unless an
/// edge of the paper was seen across the rules. The paper is convex, so
/// a column lies on it where both its ends do.
void PaperColumns(const InkImage& img, const GridSighting& g, int* first, int* last) {
  const int w = static_cast<int>(g.profile.size());
  auto onPaper = [&](int x) {
    const double tilt = g.shear * (x + 0.5 - g.leftX);  // the top line is square to the rules
    for (const double y : {g.topY - tilt, g.bottomY - tilt})
      if (!img.paper.OnPaper(x + 0.5 + g.shear * (y - g.midY), y)) return false;
    return true;
  };
  *first = 0, *last = w;
  if (!img.paper.surround) return;
  while (*first < w && !onPaper(*first)) ++*first;
  while (*last > *first && !onPaper(*last - 1)) --*last;
}

/// Where the model's ruler lies along the sighting's profile
/// (PlaceRulePattern), its scale within `maxApart` (and the sighting's
/// slack) of the sighted one. Only the profile's columns on the paper
/// are laid on: past a seen edge the image was painted paper, and rules
/// placed there would count as missing where nothing shows whether they
/// are. False with `*error` when it fits nowhere, explains too little
/// of the rules' ink (saying which ruler would, if one does), or fits
/// more than one place; `*placed` says whether `*placing` holds the best
/// placing found even so (the latter two).
bool PlaceModelRuler(const InkImage& img, const GridSighting& sighting, const SheetModel& model,
                     const std::vector<PatternCell>& cells, double maxApart, PatternPlacing* placing,
                     std::string* error, bool* placed) {
  *placed = false;
  int first = 0, last = 0;
  PaperColumns(img, sighting, &first, &last);
  GridSighting g = sighting;  // its profile's columns from `first`
  g.profile.assign(sighting.profile.begin() + first, sighting.profile.begin() + last);
  g.leftX -= first;
  for (double& x : g.columns) x -= first;
  PatternPlacing& p = *placing;
  const int R = model.metrics.rowLength;
  // A bilevel scan's columns are ink or paper: a rule shows a whole
  // column more or less than it covers, and a hairline under half a
  // pixel wide may not show at all.
  const double inkStepDots = img.bilevel ? 1 / g.pixelsPerDotY : 0;
  // Such hairlines, broken along their length, hardly show in the
  // profile, and the heavy rules alone repeat every fifth unit: the
  // ruler's left edge is where no rule the sighting found stands left
  // of it.
  const double mostEdgeX = img.bilevel && !g.columns.empty()
                               ? g.columns.front() + kEdgeAgreeDots * g.pixelsPerDotY
                               : 1e300;
  if (!PlaceRulePattern(g.profile, cells, R, g.pixelsPerDotY, maxApart + kSightedScaleSlack, &p, inkStepDots,
                        mostEdgeX)) {
    *error = "no ruler grid found";
    return false;
  }
  *placed = true;
  if (p.explained() < kMinExplainedShare) {
    *error = WhyNoPlacing(g, model, p, inkStepDots);
    p.edgeX += first;
    return false;
  }
  p.edgeX += first;
  if (p.leadDots < kMinLeadDots) {
    *error = "the grid's rules fit more than one place on " + model.jobName + "'s ruler";
    return false;
  }
  return true;
}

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

/// The left edge's centre line by line on `lines`, top to bottom:
/// followed from where it stands at the sighting's middle row
/// (EdgeStart) up and down, each line looked for where the last one was
/// found, and
/// taken where it lies within kTrackSlackPixels of it (a glyph that
/// touches the edge moves its centre further, or inks the window's end),
/// with paper for kMarginClearDots left of it: no rule stands left of the
/// edge, where a sighting that lost the edge puts the ruler's first rule.
/// The edge stands alone (kLeftEdgeWidth dots, the first unit's rule
/// several units on), so this holds however far the sighting's skew is
/// off.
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

/// A placing of a dense ruler grown from its left edge, for a page whose
/// column profile places it nowhere for sure (the sighting's skew off, so
/// its profile blurs the rules further): the edge followed down the page
/// (`track`, TrackEdge), then the heavy stretches within kGrowFirstDots
/// of it found at the sighted scale, a plane fitted to them and the edge,
/// and every stretch out to kGrowReach times that plane's reach found
/// from it, and so on until the plane spans the ruler. No
/// unit is guessed: x = 0 is the edge, and each step reaches only as far
/// as the last one's scale is sure. `*p` and `*shear` (the rules' own
/// skew, for the sighting's) get the plane's. False where the edge or
/// the stretches do not show.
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
  if (xs.size() < kMinCentres || !FitPlane(xs, kCentreFloorDots, a) || !(std::abs(a[1]) > 0)) return false;
  auto planed = [&](double X, double py) { return PlaneX(a, X, py); };
  for (double reach = kGrowFirstDots; reach < farX;) {
    reach *= kGrowReach;
    MeasureCentres(img, g, rules, g.leftX, 1 / a[1], 0, 0, reach, planed, &xs);
    if (xs.size() < kMinCentres || !FitPlane(xs, kCentreFloorDots, a) || !(std::abs(a[1]) > 0)) return false;
  }
  *p = PatternPlacing();
  p->pixelsPerDot = 1 / a[1];
  p->edgeX = (-a[0] - a[2] * g.midY) / a[1];
  *shear = -a[2] / a[1];
  return true;
}

/// Whether `model`'s ruler prints its hairlines closer than kCleanGapDots
/// (units 2 or 3 dots apart): then no rule but the left edge has clean
/// paper beside it, and a scan's blur joins the hairlines into a grey
/// band from which only the heavy rules stand out.
bool DenseRuler(const SheetModel& model) { return model.metrics.rowLength - 1 < kCleanGapDots; }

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

/// The centres of a dense ruler's stretches and its left edge
/// (FitRuleCentres, into `a` and `*xs`), with the placing `*p` moved by
/// whole units to where the edge says it lies. A dense ruler's placing
/// rests on its heavy rules, which repeat every five units, among
/// hairlines a blur joins: a unit off explains the page almost as well.
/// The left edge, clear of every other rule, is the witness: the rules'
/// plane must read it within kEdgeUnitSlackDots of a whole unit, and the
/// placing moved by that unit (the centres found again) within that of
/// its centre (EdgeOffRules, `track`). Where the edge does not show (cut
/// off, under a blot), a placing its own pattern `vouched` for stands as
/// placed. False with
/// `*error` where the centres cannot be measured, or the edge does not
/// show and nothing vouched for the placing (the error given,
/// `refusal`), or where the edge disagrees.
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

}  // namespace

double PageFit::turnDegrees() const { return std::atan2(frame.xy, frame.xx) * 180.0 / M_PI; }
double PageFit::scaleX() const { return std::hypot(frame.xx, frame.xy); }
double PageFit::scaleY() const { return std::hypot(frame.yx, frame.yy); }

bool RegisterPage(const InkImage& img, const GridSighting& g, const SheetModel& model,
                  RulerWitness witness, PageFit* fit, std::string* error, RuleSamples* samples) {
  // A page resampled up from a coarser capture is judged by the capture.
  const double capturedPixelsPerDot = g.pixelsPerDotY * img.capturedPixelsPerPixel;
  if (capturedPixelsPerDot < kLeastRegisteredPixelsPerDot) {
    char buf[120];
    std::snprintf(buf, sizeof buf, "scanned at about %ld dpi; reading needs 200 dpi or more",
                  ToldDpi(capturedPixelsPerDot));
    *error = buf;
    return false;
  }
  const int R = model.metrics.rowLength;
  const double maxApart = witness == RulerWitness::kLabelLine ? kMaxStretchApart : kMaxScaleApart;
  const std::vector<PatternCell> cells = RuleCells(model);
  PatternPlacing p;
  bool placed = false;
  const bool judged = PlaceModelRuler(img, g, model, cells, maxApart, &p, error, &placed);
  // A dense ruler's placing that its own pattern cannot vouch for may
  // still be vouched for by its left edge.
  const bool dense = DenseRuler(model);
  if (!judged && !(placed && dense)) return false;
  const std::vector<FitRule> rules = PrintedRules(model);
  std::vector<FitRule> centres = rules;
  for (const FitRule& r : MirroredStretches(model)) centres.push_back(r);
  double a[3], b[3];
  std::vector<PlaneSample> xs, ys;
  GridSighting grown = g;  // with the rules' own skew, where they are placed from the edge
  if (dense) {
    const std::string refusal = judged ? "cannot measure the grid's rules" : *error;
    const std::vector<PlaneSample> track = TrackEdge(img, g, rules.front(), LinesOf(g, centres.size()));
    // Where the scan parts the hairlines, a placing that leads its rivals
    // stands without the edge; where they blur together, a heavy rule
    // five units off leads almost as well.
    const bool vouched = judged && capturedPixelsPerDot >= kFewCopiesPixelsPerDot;
    if ((!judged || !CentresHeldToEdge(img, g, model, centres, track, vouched, refusal, &p, a, &xs, error)) &&
        !(GrowFromEdge(img, g, centres, track, &p, &grown.shear) &&
          CentresHeldToEdge(img, grown, model, centres, track, false, refusal, &p, a, &xs, error)))
      return false;
  } else if (!FitRuleCentres(img, g, p, centres, a, &xs)) {
    *error = "cannot measure the grid's rules";
    return false;
  }
  if (!FitRuleEnds(img, grown, p, model, rules, a, b, &ys, error)) return false;
  if (!InvertToFrame(a, b, &fit->frame)) {
    *error = "cannot measure the grid's rules";
    return false;
  }
  const double apart = fit->scaleX() / fit->scaleY();
  if (std::abs(apart - 1) > maxApart + kFittedScaleSlack) {
    *error = witness == RulerWitness::kLabelLine ? StretchMessage(apart) : UnitsMessage(R * apart, model);
    return false;
  }
  fit->residualDots = std::hypot(RobustDeviation(xs, a), RobustDeviation(ys, b));
  fit->rulesExpected = static_cast<int>(rules.size());
  fit->rulesMatched = RulesSeen(g.profile, cells, p);
  if (samples) samples->centres = std::move(xs), samples->ends = std::move(ys);
  return true;
}

}  // namespace glyfrule
