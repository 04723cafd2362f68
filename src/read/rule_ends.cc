// The y plane from the rules' ends: the heavy rules' bottoms and the
// left edge's top, found along the x plane, with the hairlines' tops to
// stand in for the edge's where it does not show clean.
#include "read/rule_ends.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace glyfrule {

namespace {

constexpr double kEndFloorDots = 0.5;  // ends within this of the plane are always kept
constexpr int kEndReachRows = 96;      // px searched either side of a rule's sighted end
constexpr int kClearEndRows = 6;       // px beyond an end that must stay lighter than halfway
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

}  // namespace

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

}  // namespace glyfrule
