// Registration: the model's ruler placed along the sighted grid, then
// planes fitted to every rule's centre and to the rules' ends, giving
// the frame from the sheet's dots to the page's pixels.
#include "read/registration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "read/job_words.h"
#include "read/rule_centres.h"
#include "read/rule_ends.h"
#include "read/rule_fit.h"
#include "read/rule_pattern.h"
#include "read/ruler_edge.h"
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
// Naming the units of a ruler that is not the job's.
constexpr int kUnitCandidates = 2;     // row lengths either side of the gaps' own that are tried
constexpr double kEdgeAgreeDots = 3;   // another ruler is named only where its x = 0 falls within this of
                                       // the leftmost rule sighted, as the job's own edge would: a rule's
                                       // blur and toner beside it. A placing with its edge elsewhere (off
                                       // the page, or on paper among the rules) lays a few of its rules
                                       // where the page has some and explains those alone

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
