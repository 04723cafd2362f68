// The x plane of a page's ruler from its rules' centres, line by line.
#ifndef GLYFRULE_READ_RULE_CENTRES_H_
#define GLYFRULE_READ_RULE_CENTRES_H_

#include <cmath>
#include <vector>

#include "read/dot_frame.h"
#include "read/ink_image.h"
#include "read/registration.h"
#include "read/rule_fit.h"
#include "read/rule_pattern.h"
#include "read/sheet_model.h"

namespace glyfrule {

inline constexpr float kTouchInk = 0.3f;      // ink at a window's side: a glyph touches the rule there
inline constexpr size_t kMinCentres = 20;     // centres, line by line, that fix a plane with room to spare
inline constexpr double kCentreFloorDots = 0.25;  // centres within this of the plane are always kept

/// The printed rules of `model` (those not clipped), left to right, each
/// with the paper to its nearer printed neighbour (1e9 dots for a rule
/// alone).
std::vector<FitRule> PrintedRules(const SheetModel& model);

/// The stretches of ink that rules closer than kCleanGapDots print
/// together (units 2 and 3 dots apart, where each unit's rule runs into
/// the fifth and tenth units' wide ones), where that stretch has
/// neighbours that mirror each other: as wide, as far off either side.
/// Their blur then reaches into its window alike from both sides, so
/// the ink's centre there is the stretch's own, with no paper clear of
/// the blur beside it. The window reaches halfway into each gap.
std::vector<FitRule> MirroredStretches(const SheetModel& model);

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
RuleWindow WindowOf(const FitRule& r, double sx, double spread);

/// The centre, px, of a rule's ink on pixel row `y` looked for at pixel
/// x `x` through window `w`: a rule with clean paper beside it where both
/// the window's ends are paper (a glyph touches it elsewhere), a mirrored
/// stretch where its ink settles the window (MirroredCentre) within the
/// window's reach. False where the window leaves the image or the rule
/// does not show there.
bool LineCentre(const InkImage& img, const RuleWindow& w, int y, double x, double* centre);

/// Pixel rows between which the rules' centres are taken, and the step
/// down them: every other dot or so, sparser where `rules` rules are so
/// many that kCentreBudget would be passed.
struct CentreLines {
  double top = 0, bottom = 0, step = 0;
};
CentreLines LinesOf(const GridSighting& g, size_t rules);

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

/// The x plane `a` fitted to the centres `xs` (FitPlane, centres within
/// kCentreFloorDots always kept). False where they are fewer than
/// kMinCentres or the plane does not cross the rules (a1 of 0).
bool FitCentrePlane(const std::vector<PlaneSample>& xs, double a[3]);

/// The x plane X = a0 + a1 px + a2 py from every rule's centre, line by
/// line: first in windows the placing puts, then in windows the first
/// plane puts. `*samples` keeps the last pass's centres.
bool FitRuleCentres(const InkImage& img, const GridSighting& g, const PatternPlacing& p,
                    const std::vector<FitRule>& rules, double a[3], std::vector<PlaneSample>* samples);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_RULE_CENTRES_H_
