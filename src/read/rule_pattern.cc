// Placing the model's ruler along the sighting's profile: a comb over
// scales and phases first, then every whole-unit shift of the best,
// judged cell by cell by the ink it leaves unexplained.
#include "read/rule_pattern.h"

#include <algorithm>
#include <cmath>

#include "read/median.h"

namespace glyfrule {

namespace {

// Tunables of the pattern search.
//
// The cells.
constexpr double kRuleMarginDots = 3;   // a rule's ink reaches this far beside it: a pixel of blur at
                                        // 300 dpi and a toner spread of a dot
constexpr double kBlankMarginDots = 25; // blank paper taken beyond the ruler's ends: the paper reaches a
                                        // quarter inch past the logical page; a third of that leaves room
                                        // for a scan cut close
//
// The paper's level in the profile: the ink that this share of columns
// (in per cent) stays under. The rules cover at most half the columns
// (units 4 dots apart), the margins and the gaps the rest.
constexpr size_t kPaperQuantile = 10;
//
// The first stage: the scale and the phase of the rules, all at once.
constexpr double kScaleStepDots = 1.0;  // the scale moves the ruler's far end this much a step
constexpr double kPhaseStepDots = 0.5;  // the offset's step, under the thinnest rule's width
constexpr double kCombMarginDots = 0.75;// a rule's window beside its ink: narrow, so that a ruler of
                                        // units 4 dots apart still shows its phase
constexpr double kCombGapShare = 0.5;   // of the paper a unit leaves beside its 1-dot rule, the share
                                        // the windows may take at most: rulers of units 2 and 3 dots
                                        // apart leave a dot or two, and windows that meet over it
                                        // show every phase alike
constexpr int kScaleCandidates = 3;     // best scales, each its own phase, taken to the second stage
//
// The second stage: which whole-unit shift of that phase.
constexpr double kMaxSpreadDots = 1.0;  // rules print or scan wider or thinner by at most this: toner
                                        // spread or thinning by a pixel at 600 dpi on either flank
constexpr double kHeavyRuleDots = 4;    // rules this wide or wider (the fifth units') thin as one class
constexpr double kBlurFlankPixels = 1;  // px of a scanner's blur beside each flank of a rule that may read
                                        // as whole ink, besides the toner's spread: where a page's ink is
                                        // mostly faint small type, the ink table's solid level is a grey
                                        // that a blurred rule's flank reaches, and every rule, light or
                                        // heavy, shows wider by that pixel each side. It only widens
//
// A rule counts as seen with half to half again its ink, and a dot more:
// a light rule at 300 dpi with noise and JPEG ringing.
constexpr double kSeenShare = 0.5;
constexpr double kSeenSlackDots = 1.0;

/// Whether the cell's rule is a heavy one, which thins or spreads apart
/// from the hairlines: the scan's ink floor takes a larger share of a
/// 1-dot rule than of a 4- or 6-dot one.
bool Heavy(const PatternCell& c) { return c.ruleHi - c.ruleLo >= kHeavyRuleDots; }

/// The placing's net ink and what it rests on, `edge` and `s` in px.
PatternPlacing Evaluate(const std::vector<double>& prefix, const std::vector<PatternCell>& cells,
                        double edge, double s, double inkStepDots, std::vector<double> scratch[2]) {
  const double w = static_cast<double>(prefix.size() - 1);
  PatternPlacing p;
  p.edgeX = edge, p.pixelsPerDot = s;
  p.unexplainedDots = (prefix.back() - prefix.front()) / s;  // all the page's ink, to begin with
  scratch[0].clear(), scratch[1].clear();
  double blank = 0;
  for (const PatternCell& c : cells) {
    const double a = edge + c.lo * s, b = edge + c.hi * s;
    const double ink = ProfileInk(prefix, a, b) / s;
    p.unexplainedDots -= ink;  // what lies in any cell is accounted for below, or is unknown
    if (a < 0 || b > w) continue;  // off the image, or cut by its edge: no evidence either way
    if (c.unit < 0) {
      blank += ink;
    } else {
      scratch[Heavy(c)].push_back(ink - c.inkDots);
      p.inkDots += c.inkDots;
    }
  }
  if (scratch[0].empty() && scratch[1].empty()) return p;
  double miss = blank;
  const double blurDots = 2 * kBlurFlankPixels / s;
  for (int k = 0; k < 2; ++k) {
    const double g = std::clamp(Median(scratch[k]), -kMaxSpreadDots, kMaxSpreadDots + blurDots);
    (k ? p.heavySpreadDots : p.spreadDots) = g;
    for (double e : scratch[k]) miss += std::max(0.0, std::abs(e - g) - inkStepDots);
  }
  p.netDots = p.inkDots - miss;
  p.unexplainedDots += miss;
  return p;
}

/// `profile` less the level most of its columns reach, as prefix sums
/// (ProfilePrefix): ink that lies evenly under the whole page (a tinted
/// scan, the haze of small type) is no rule's.
std::vector<double> LiftedPrefix(const std::vector<float>& profile) {
  std::vector<float> lifted = profile;
  std::nth_element(lifted.begin(), lifted.begin() + lifted.size() * kPaperQuantile / 100, lifted.end());
  const float floor = lifted[lifted.size() * kPaperQuantile / 100];
  for (size_t i = 0; i < profile.size(); ++i) lifted[i] = std::max(0.f, profile[i] - floor);
  return ProfilePrefix(lifted);
}

/// The comb of the first stage, in dots from the ruler's edge: a narrow
/// window [first, second) on the first dot of every unit's rule, light
/// or heavy alike (windows that meet joined), so that a shift by whole
/// units changes nothing but the ends; the second stage tells those.
/// [lo, hi) is its span, and `evenShare` the share of it the windows
/// cover, which gives ink spread evenly along the ruler a score of zero.
struct Comb {
  std::vector<std::pair<double, double>> rules;
  double lo = 0, hi = 0;
  double evenShare = 0;
};

/// The comb of `cells`' rules, units `rowLength` dots apart. False when
/// the cells hold no rule of a unit.
bool MakeComb(const std::vector<PatternCell>& cells, int rowLength, Comb* comb) {
  std::vector<std::pair<double, double>>& rules = comb->rules;
  const double margin = std::min(kCombMarginDots, kCombGapShare * (rowLength - 1) / 2);
  for (const PatternCell& c : cells) {
    if (c.unit <= 0) continue;
    const double lo = c.ruleLo - margin, hi = c.ruleLo + 1 + margin;
    if (!rules.empty() && lo <= rules.back().second)
      rules.back().second = std::max(rules.back().second, hi);
    else
      rules.push_back({lo, hi});
  }
  if (rules.empty()) return false;
  double covered = 0;
  for (const auto& [lo, hi] : rules) covered += hi - lo;
  comb->lo = rules.front().first, comb->hi = rules.back().second;
  // Zero mean: ink that lies evenly along the ruler (dense type, a grey
  // scan) scores nothing, so only the rules' own pattern does.
  comb->evenShare = covered / (comb->hi - comb->lo);
  return true;
}

/// A scale's best phase: the comb's score there, the offset (px, modulo
/// one unit) and the scale (px a dot).
struct Peak {
  double comb, offset, scale;
};

/// The first stage: at each scale within `scaleSpread` of `pixelsPerDot`
/// (steps that move the ruler's far end, `span` dots on, by
/// kScaleStepDots), the phase that puts the most ink under the comb; a
/// whole-unit shift does not change it, a wrong scale or phase loses it
/// along the ruler. Returns the kScaleCandidates best scales whose score
/// is a local peak, best first.
std::vector<Peak> ScalePeaks(const std::vector<double>& prefix, const Comb& c, int rowLength, double pixelsPerDot,
                             double scaleSpread, double span) {
  const double step = kScaleStepDots / std::max(1.0, span);
  const int steps = static_cast<int>(std::ceil(scaleSpread / step));
  std::vector<Peak> peaks;
  for (int k = -steps; k <= steps; ++k) {
    const double s = pixelsPerDot * (1 + k * step);
    const double unit = rowLength * s;
    Peak p{-1e300, 0, s};
    for (double x0 = 0; x0 < unit; x0 += kPhaseStepDots * s) {
      double comb = -c.evenShare * ProfileInk(prefix, x0 + c.lo * s, x0 + c.hi * s);
      for (const auto& [lo, hi] : c.rules) comb += ProfileInk(prefix, x0 + lo * s, x0 + hi * s);
      if (comb > p.comb) p.comb = comb, p.offset = x0;
    }
    peaks.push_back(p);
  }
  std::vector<Peak> chosen;
  for (size_t i = 0; i < peaks.size(); ++i) {
    const bool local = (i == 0 || peaks[i].comb >= peaks[i - 1].comb) &&
                       (i + 1 == peaks.size() || peaks[i].comb >= peaks[i + 1].comb);
    if (local) chosen.push_back(peaks[i]);
  }
  std::sort(chosen.begin(), chosen.end(), [](const Peak& a, const Peak& b) { return a.comb > b.comb; });
  if (chosen.size() > kScaleCandidates) chosen.resize(kScaleCandidates);
  return chosen;
}

/// A placing the second stage tried, with the first stage's score of
/// its scale and phase.
struct Tried {
  PatternPlacing placing;
  double comb;
};

/// Of the placings `tried` (not empty) of a ruler of units `rowLength`
/// dots apart, `span` dots long, on a profile `w` px wide: the one the
/// cells choose, at the comb's sharpest scale, with its lead over the
/// best placing that puts the rules at other units.
PatternPlacing ChooseShift(const std::vector<Tried>& tried, int rowLength, double w, double span) {
  // Placings that move neither the left edge nor the ruler's far end by
  // half a unit put every rule at the same unit.
  // The far end is taken where the image ends, if the ruler runs past it.
  auto same = [&](const PatternPlacing& a, const PatternPlacing& b) {
    const double half = rowLength * a.pixelsPerDot / 2;
    const double far = std::clamp((w - a.edgeX) / a.pixelsPerDot, 0.0, span);
    return std::abs(a.edgeX - b.edgeX) < half &&
           std::abs(a.edgeX + far * a.pixelsPerDot - b.edgeX - far * b.pixelsPerDot) < half;
  };
  // The cells choose the units (the placing that leaves the least of the
  // page's ink unexplained: misplaced, missing, or outside the ruler
  // where the image shows the ruler should reach); among placings that agree on them, the
  // comb, which is sharp where the cells are wide, chooses the scale.
  const Tried* top = &tried[0];
  for (const Tried& t : tried)
    if (t.placing.unexplainedDots < top->placing.unexplainedDots) top = &t;
  const Tried* sharpest = top;
  for (const Tried& t : tried)
    if (same(t.placing, top->placing) && t.comb > sharpest->comb) sharpest = &t;
  double runnerUp = 1e300;
  for (const Tried& t : tried)
    if (!same(t.placing, top->placing)) runnerUp = std::min(runnerUp, t.placing.unexplainedDots);
  PatternPlacing best = sharpest->placing;
  best.leadDots = runnerUp < 1e300 ? runnerUp - top->placing.unexplainedDots : top->placing.inkDots;
  return best;
}

}  // namespace

std::vector<PatternCell> RuleCells(const SheetModel& model) {
  std::vector<const ModelRule*> printed;
  for (const ModelRule& r : model.rules)
    if (!r.clipped) printed.push_back(&r);
  std::sort(printed.begin(), printed.end(),
            [](const ModelRule* a, const ModelRule* b) { return a->x < b->x; });
  std::vector<PatternCell> cells;
  if (printed.empty()) return cells;
  // The rules' ink as disjoint stretches, so overlapping rules count once.
  std::vector<std::pair<double, double>> ink;
  for (const ModelRule* r : printed) {
    if (!ink.empty() && r->x <= ink.back().second)
      ink.back().second = std::max<double>(ink.back().second, r->x + r->width);
    else
      ink.push_back({double(r->x), double(r->x + r->width)});
  }
  auto inkIn = [&](double lo, double hi) {
    double n = 0;
    for (const auto& [a, b] : ink) n += std::max(0.0, std::min(b, hi) - std::max(a, lo));
    return n;
  };
  // Each rule's cell reaches kRuleMarginDots beside its ink, or halfway
  // to a nearer neighbour; the paper between is a blank cell of its own,
  // so a rule where the model has paper shows however wide the units.
  const double first = printed.front()->x - kRuleMarginDots;
  const double last = printed.back()->x + printed.back()->width + kRuleMarginDots;
  cells.push_back({first - kBlankMarginDots, first, 0, -1, 0, 0});
  double lo = first;
  for (size_t i = 0; i < printed.size(); ++i) {
    const ModelRule& r = *printed[i];
    const double end = r.x + r.width;
    if (i + 1 == printed.size()) {
      cells.push_back({lo, last, inkIn(lo, last), r.unit, double(r.x), end});
      break;
    }
    const double next = printed[i + 1]->x;
    if (next - end > 2 * kRuleMarginDots) {
      cells.push_back({lo, end + kRuleMarginDots, inkIn(lo, end + kRuleMarginDots), r.unit, double(r.x), end});
      cells.push_back({end + kRuleMarginDots, next - kRuleMarginDots, 0, -1, 0, 0});
      lo = next - kRuleMarginDots;
    } else {
      const double mid = (end + next) / 2;
      cells.push_back({lo, mid, inkIn(lo, mid), r.unit, double(r.x), end});
      lo = mid;
    }
  }
  cells.push_back({last, std::max<double>(last, model.clipX) + kBlankMarginDots, 0, -1, 0, 0});
  return cells;
}

std::vector<double> ProfilePrefix(const std::vector<float>& profile) {
  std::vector<double> prefix(profile.size() + 1, 0.0);
  for (size_t i = 0; i < profile.size(); ++i) prefix[i + 1] = prefix[i] + profile[i];
  return prefix;
}

double ProfileInk(const std::vector<double>& prefix, double a, double b) {
  const double w = static_cast<double>(prefix.size() - 1);
  auto at = [&](double x) {
    if (!(x > 0)) return 0.0;
    if (x >= w) return prefix.back();
    const size_t i = static_cast<size_t>(x);
    return prefix[i] + (x - i) * (prefix[i + 1] - prefix[i]);
  };
  return b > a ? at(b) - at(a) : 0.0;
}

bool PlaceRulePattern(const std::vector<float>& profile, const std::vector<PatternCell>& cells,
                      int rowLength, double pixelsPerDot, double scaleSpread, PatternPlacing* best,
                      double inkStepDots, double mostEdgeX) {
  if (profile.empty() || cells.size() < 3 || rowLength <= 0 || !(pixelsPerDot > 0)) return false;
  const std::vector<double> prefix = LiftedPrefix(profile);
  const double w = static_cast<double>(profile.size());
  Comb comb;
  if (!MakeComb(cells, rowLength, &comb)) return false;
  const double span = cells[cells.size() - 2].hi - cells[1].lo;  // from the first rule's cell to the last's
  const std::vector<Peak> chosen = ScalePeaks(prefix, comb, rowLength, pixelsPerDot, scaleSpread, span);
  // Second stage: every whole-unit shift of each chosen phase, judged by
  // the cells: heavy rules in the wrong phase, rules where the model has
  // blank paper and blank paper where it has rules all count against.
  std::vector<Tried> tried;
  std::vector<double> scratch[2];
  for (const Peak& p : chosen) {
    const double unit = rowLength * p.scale;
    const int kLo = static_cast<int>(std::ceil((-span * p.scale - p.offset) / unit));
    const int kHi = static_cast<int>(std::floor((w - p.offset) / unit));
    for (int k = kLo; k <= kHi; ++k) {
      if (p.offset + k * unit > mostEdgeX) break;
      PatternPlacing t = Evaluate(prefix, cells, p.offset + k * unit, p.scale, inkStepDots, scratch);
      if (t.inkDots > 0) tried.push_back({t, p.comb});
    }
  }
  if (tried.empty()) return false;
  *best = ChooseShift(tried, rowLength, w, span);
  return true;
}

int RulesSeen(const std::vector<float>& profile, const std::vector<PatternCell>& cells,
              const PatternPlacing& p) {
  const std::vector<double> prefix = ProfilePrefix(profile);
  const double w = static_cast<double>(profile.size()), s = p.pixelsPerDot;
  int seen = 0;
  for (const PatternCell& c : cells) {
    const double a = p.edgeX + c.lo * s, b = p.edgeX + c.hi * s;
    if (c.unit < 0 || a < 0 || b > w || !(s > 0)) continue;
    const double ink = ProfileInk(prefix, a, b) / s, expected = std::max(kSeenShare, c.inkDots + (Heavy(c) ? p.heavySpreadDots : p.spreadDots));
    seen += ink >= (1 - kSeenShare) * expected && ink <= (1 + kSeenShare) * expected + kSeenSlackDots;
  }
  return seen;
}

}  // namespace glyfrule
