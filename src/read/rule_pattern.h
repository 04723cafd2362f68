// The sheet model's rules as a pattern of ink along x, and where that
// pattern lies on a page's column profile.
#ifndef GLYFRULE_READ_RULE_PATTERN_H_
#define GLYFRULE_READ_RULE_PATTERN_H_

#include <vector>

#include "read/sheet_model.h"

namespace glyfrule {

/// One stretch of the sheet's x: a printed rule with the paper beside it
/// up to halfway to its neighbours, or blank paper beyond the ruler's ends.
struct PatternCell {
  double lo = 0, hi = 0;  ///< dots
  double inkDots = 0;     ///< width of rule ink the model puts in it; 0 on blank paper
  int unit = -1;          ///< the rule's unit (0 the left edge); -1 on blank paper
  double ruleLo = 0, ruleHi = 0;  ///< dots, the rule's own ink as printed
};

/// The cells of `model`'s printed rules (the clipped ones are blank
/// paper), left to right, with blank paper before the left edge and
/// after the last rule up to past the logical page's edge. Overlapping
/// rules share their ink. Cannot fail.
std::vector<PatternCell> RuleCells(const SheetModel& model);

/// A placing of the pattern on a deskewed column profile.
struct PatternPlacing {
  double edgeX = 0;         ///< deskewed px of the sheet's x = 0
  double pixelsPerDot = 0;  ///< along the sheet's x
  double inkDots = 0;       ///< rule ink the pattern puts on the part of the page the image holds
  double netDots = 0;       ///< that ink where the profile shows it, less ink misplaced
  double unexplainedDots = 0;  ///< the page's ink the placing leaves unexplained, rule ink missing included
  double leadDots = 0;      ///< how much more the best placing that puts any rule at another unit leaves
  double spreadDots = 0;       ///< how much wider than printed the 1- and 2-dot rules show (toner, thinning, blur)
  double heavySpreadDots = 0;  ///< and the 4- and 6-dot rules
  double explained() const { return inkDots > 0 ? netDots / inkDots : 0; }
};

/// Lays `cells` (for a ruler of units `rowLength` dots apart) on
/// `profile`, ink per deskewed pixel column, at every x scale within
/// `pixelsPerDot` * (1 +- `scaleSpread`) and every offset that leaves some
/// of the ruler on the image. The unit is never guessed from the
/// profile: the scale and the phase of the rules are searched first
/// (every rule at once, by a comb on their first dots), then every
/// whole-unit shift of the best phases, and the placing that leaves the
/// least of the page's ink unexplained (rules where the model has paper,
/// paper where it has rules, ink beyond the ruler's ends) wins; among
/// placings that put every rule at the same unit, the comb's sharpest.
/// Where the profile's ink comes in whole columns (a bilevel scan), a
/// rule's ink is known only to within one column, `inkStepDots` dots,
/// either way of its printed width, and what a rule shows within that of
/// its class's spread is not misplaced; 0 for a grey scan.
/// No placing puts the sheet's x = 0 right of `mostEdgeX` (deskewed px).
/// Returns false (and leaves `*best` alone) when the profile is empty or
/// no placing puts any rule on it.
bool PlaceRulePattern(const std::vector<float>& profile, const std::vector<PatternCell>& cells,
                      int rowLength, double pixelsPerDot, double scaleSpread, PatternPlacing* best,
                      double inkStepDots = 0, double mostEdgeX = 1e300);

/// How many of the printed rules in `cells` show at `placing` with about
/// their printed ink (half to half again, the spread allowed for); rules
/// off the image are not counted. Cannot fail.
int RulesSeen(const std::vector<float>& profile, const std::vector<PatternCell>& cells,
              const PatternPlacing& placing);

/// Ink of `profile` between deskewed x `a` and `b` (px), the partial
/// columns at either end in their share. 0 off the profile.
double ProfileInk(const std::vector<double>& prefix, double a, double b);

/// Running sums of `profile`, for ProfileInk: prefix[i] is the ink of
/// columns [0, i).
std::vector<double> ProfilePrefix(const std::vector<float>& profile);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_RULE_PATTERN_H_
