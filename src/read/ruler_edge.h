// A dense ruler's left edge: followed down the page, it holds the
// placing of a ruler whose hairlines a scan's blur joins to whole units,
// or places the ruler where its pattern places it nowhere.
#ifndef GLYFRULE_READ_RULER_EDGE_H_
#define GLYFRULE_READ_RULER_EDGE_H_

#include <string>
#include <vector>

#include "read/dot_frame.h"
#include "read/ink_image.h"
#include "read/registration.h"
#include "read/rule_centres.h"
#include "read/rule_fit.h"
#include "read/rule_pattern.h"
#include "read/sheet_model.h"

namespace glyfrule {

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
                                   const CentreLines& lines);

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
                  const std::vector<PlaneSample>& track, PatternPlacing* p, double* shear);

/// Whether `model`'s ruler prints its hairlines closer than kCleanGapDots
/// (units 2 or 3 dots apart): then no rule but the left edge has clean
/// paper beside it, and a scan's blur joins the hairlines into a grey
/// band from which only the heavy rules stand out.
bool DenseRuler(const SheetModel& model);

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
                       std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_RULER_EDGE_H_
