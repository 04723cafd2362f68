// Rows whose copies run together into a bar show no period: only the
// bar's ends tell, and where a rule hides its end, only bounds. Read from
// where the bar's ink starts and ends, or from all its ink.
#include "read/period_bar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "read/copy_fold.h"
#include "read/period_fit.h"
#include "read/whole_dots.h"

namespace glyfrule {

namespace {

/// A bar (copies that run together) is read from where its ink ends, so
/// that end must be a step down to the paper: past the blur of its edge
/// (kBarEdgeDots), over the next kBarPastPoints of the font's size (at
/// least kBarPastMinDots), the ink must average under kBarPastShare of
/// the bar's own level. Paper, with the residue taken off, is within
/// noise of none; a row whose ink fades along its length (a flatbed's
/// falling light) leaves a third or more of the level there, and its end
/// is only where it sank below the floor; a neighbouring row's glyphs that
/// reach into the band leave more.
constexpr int kBarEdgeDots = 1;
/// Share of an em by which a bar's glyph may stop short of its advance
/// (kBarShortEm) or run past it (kBarPastEm): the bar ends where the last
/// copy's ink does, and where the first copy's ink reaches x = 0, where
/// the printer clips whatever lies left of it, the row cannot show how
/// the glyph sits in its cell (a bar whose start shows is read from it).
/// An italic's underscore sits
/// under its slanted letters, shifted left by up to about 0.06 em, so
/// that its ink stops that far short; an upright one that joins its
/// neighbours by overlapping them runs past by as much as 0.05 em. Each a
/// little wider than those. The bar's period is bounded by these over its
/// copies, which at large sizes, few copies a row, spans several widths,
/// and at small ones none.
constexpr double kBarShortEm = 0.08;
constexpr double kBarPastEm = 0.06;
/// Dots either way a bar's end is placed to: in the open, where its blur
/// crosses half its level, within half a column; under a rule, as far
/// beyond the last solid column or the first the rule leaves.
constexpr double kBarEndDots = 0.5;
constexpr double kBarPastPoints = 0.5;
constexpr int kBarPastMinDots = 4;
constexpr double kBarPastShare = 0.15;

/// Dots of a rule's mask that may hide a bar's end where the bar is read
/// from its ink: a light rule and its flank hide one or two columns, over
/// which a straight line bridges a slanted end's ramp, or a step's blur,
/// to under a column's ink (a 1/n dot of period at most); a heavy rule's
/// mask hides how much ink lies under it.
constexpr int kBarBridgeDots = 2;

/// Periods of a bar's middle left out at its ends, one each, where its
/// ends ramp; and how many times its period is read from its ink, each
/// time over the middle the last reading places (BarPeriodFromInk).
constexpr int kBarEndPeriods = 2;
constexpr int kBarInkPasses = 2;

/// A thin, even bar: a column's ink varies by under a quarter of the
/// mean (a variance under this share of the mean squared), and the mean
/// is under kThinBarShare of the font's size in dots (a glyph that fills
/// its cell in small type is no bar).
constexpr double kEvenBarVariance = 0.0625;
constexpr double kThinBarShare = 0.15;

/// Share of the bar's level at which its ends are placed: half, where the
/// blur of a step crosses the middle.
constexpr float kBarHalfLevel = 0.5f;

/// Share of the bar's level its last solid column must keep for the bar
/// to run on under a rule's flank to the rule itself.
constexpr float kSolidUnderFlank = 0.75f;

/// A bar's period is read at no more than this confidence: only its ends
/// tell, not its copies.
constexpr double kBarConfidence = 0.5;

/// Where a bar (copies that run together) starts, for a bar whose ink
/// lies in samples [a, strong] at a median `level`: the left edge of its
/// first column at half that level or more, as its end is the right edge
/// of its last (so that the two ends' half-dot steps cancel). Where a rule
/// hides the column before it, the start of the columns hidden there. Never
/// before x = 0, where the first copy begins: a bar that reaches its level
/// left of that is copies that overlap dot for dot (an underscore that
/// overhangs both ways), whose ink does not add where they overlap, and
/// whose end the printer's origin places better. Cannot fail.
double BarStart(const RowProfile& p, int a, int strong, float level) {
  int first = a;
  while (first < strong && !(p.valid[first] && p.ink[first] >= kBarHalfLevel * level)) ++first;
  int shown = first;
  while (shown > 0 && !p.valid[shown - 1]) --shown;
  return std::max(0.0, p.X(shown));
}

/// The period of a bar of `n` copies whose ink lies in samples [a, b],
/// read from its ends as `fromEnds` dots with its start at `start` dots:
/// all its ink from x = 0 on (kBarEdgeDots of blur either side, the
/// columns rules hide bridged) over its mean level in a whole number of
/// periods of its middle, a period clear of either end, over n. Copies
/// whose ink adds make n periods of the level whatever their shape;
/// copies that overlap dot for dot (an underscore's overhang) make the
/// ink from x = 0 to where they end, as the ends read them. The period in
/// `*period`; returns false, leaving it alone, where a rule hides the
/// column before the first ink (how much lies under it is not seen: an
/// underscore that starts under the rule at x = 0 reads short by it), or
/// more than kBarBridgeDots columns past the last, or where the middle
/// holds no whole period or no ink.
bool BarPeriodFromInk(const RowProfile& p, int a, int b, double start, double fromEnds, int n,
                      double* period) {
  const int size = static_cast<int>(p.ink.size());
  if (a < 1 || !p.valid[a - 1]) return false;
  int shown = b + 1;  // the first column past the ink that shows
  while (shown < size && !p.valid[shown]) ++shown;
  if (shown >= size || shown - b - 1 > kBarBridgeDots) return false;
  const RowProfile bridged = BridgeHoles(p);
  double total = 0;
  for (int i = std::max({0, p.origin, a - kBarEdgeDots}); i < std::min(size, b + 1 + kBarEdgeDots); ++i)
    total += bridged.ink[i];
  const double end = start + n * fromEnds;
  double q = fromEnds;
  // Twice: a middle of whole periods at the ends' reading is off by a
  // share of a dot, and at the ink's reading by nothing that counts.
  for (int pass = 0; pass < kBarInkPasses; ++pass) {
    const int whole = static_cast<int>(std::floor((end - start) / q)) - kBarEndPeriods;
    if (whole < 1) return false;
    const int from = static_cast<int>(std::lround(start + q)) + p.origin;
    const int to = static_cast<int>(std::lround(start + q * (1 + whole))) + p.origin;
    if (from < 0 || to > size || to <= from) return false;
    double inMiddle = 0;
    for (int i = from; i < to; ++i) inMiddle += bridged.ink[i];
    if (inMiddle <= 0) return false;
    q = total / (inMiddle / (to - from)) / n;
  }
  *period = q;
  return true;
}

/// The least and the most a bar's period can be, in `*least` and
/// `*most`, dots, for a bar of `n` copies whose end lies between
/// `endLow` and `endHigh` dots: its glyph may run past its advance by
/// up to kBarPastEm or stop short of it by up to kBarShortEm, of an em
/// of `pointDots`.
void BearingBounds(double endLow, double endHigh, int pointDots, int n, double* least, double* most) {
  *least = (endLow - kBarPastEm * pointDots) / n;
  *most = (endHigh + kBarShortEm * pointDots) / n;
}

/// Where a bar ends: its median `level`, the last column at half of it or
/// more (`strong`), and the first column past that which shows (`clear`,
/// the profile's size where none does).
struct BarEnd {
  float level = 0;
  int strong = 0, clear = 0;
};

BarEnd FindBarEnd(const RowProfile& p, int a, int b) {
  const int size = static_cast<int>(p.ink.size());
  // The bar's own level, not the row's peak, which a rule's flank or a
  // speck can set: the bar ends where it falls below half of it.
  std::vector<float> bar;
  for (int i = a; i <= b; ++i)
    if (p.valid[i]) bar.push_back(p.ink[i]);
  std::nth_element(bar.begin(), bar.begin() + bar.size() / 2, bar.end());
  BarEnd e;
  e.level = bar[bar.size() / 2];
  e.strong = b;  // where the bar itself ends, not the blur beside the rules
  while (e.strong > a && !(p.valid[e.strong] && p.ink[e.strong] >= kBarHalfLevel * e.level)) --e.strong;
  e.clear = e.strong + 1;
  while (e.clear < size && !p.valid[e.clear]) ++e.clear;
  return e;
}

/// Whether the ink past the bar's end `e` still holds a share of its
/// level (kBarPastShare over kBarPastPoints of a font of `pointDots`):
/// the row fades along its length (a flatbed's light falls off) and the
/// end found is only where it sank below the floor, or other ink (a
/// neighbouring row's glyphs) stands where the bar may go on: either way
/// not where the copies end.
bool BarRunsOn(const RowProfile& p, const BarEnd& e, int pointDots) {
  const int size = static_cast<int>(p.ink.size());
  const int past = std::max(kBarPastMinDots, static_cast<int>(kBarPastPoints * pointDots));
  double pastInk = 0;
  int pastSeen = 0;
  for (int i = e.strong + 1 + kBarEdgeDots; i < std::min(size, e.strong + 1 + kBarEdgeDots + past); ++i)
    if (p.valid[i]) pastInk += p.ink[i], ++pastSeen;
  return pastSeen >= kBarPastMinDots / 2 && pastInk > kBarPastShare * e.level * pastSeen;
}

/// Reads `*out` where the bar of `n` copies ends under rules whose masks
/// join, so that it may end at any of them: not read, hidden, its widths
/// from the first of those rules' units to the last left open, widened by
/// the glyph's bearings (kBarShortEm, kBarPastEm, of `pointDots`).
/// Returns false, leaving `*out` alone, where the end is not so hidden.
bool ReadHiddenBarEnd(const RowProfile& p, int n, int pointDots, const BarEnd& e, double endDots,
                      PeriodReading* out) {
  const int size = static_cast<int>(p.ink.size());
  const int firstUnit = static_cast<int>(std::ceil(out->inkEnd / n));
  const int lastUnit = static_cast<int>(std::floor(p.X(e.clear) / n));
  if (!(e.clear > e.strong + 1 && lastUnit > firstUnit && (e.clear == size || p.ink[e.clear] < kBarHalfLevel * e.level)))
    return false;
  out->reason = "its end is hidden under the rules of units " + std::to_string(firstUnit) + " to " +
                std::to_string(lastUnit);
  out->hidden = true;
  // The glyph's ink need not stop at its advance (kBarShortEm,
  // kBarPastEm), so widths beside the rules' units are as likely.
  double low = 0, high = 0;
  BearingBounds(p.X(e.strong + 1) - endDots, p.X(e.clear) + endDots, pointDots, n, &low, &high);
  const int from = std::min(firstUnit, static_cast<int>(std::floor(low + 0.5)));
  const int to = std::max(lastUnit, static_cast<int>(std::floor(high + 0.5)));
  if (from < firstUnit || to > lastUnit)
    out->reason += ", and its glyph may stop short of its advance or run past it: its width is " +
                   std::to_string(from) + " to " + std::to_string(to) + " dots";
  ListWidths(from, to, &out->candidates);
  return true;
}

/// The period of the bar of `n` copies in samples [a, b], ending at `e`
/// (x `out->inkEnd`), in `*out`: with its uncertainty, and its bounds
/// where only they tell. Measured from where the first copy's ink climbs
/// to the bar's level where that shows, else from x = 0 and bounded by
/// the glyph's bearings (kBarShortEm, kBarPastEm, of `pointDots`).
void ReadBarPeriod(const RowProfile& p, int n, int pointDots, int a, int b, const BarEnd& e, double endDots,
                   PeriodReading* out) {
  const bool underRule = e.clear > e.strong + 1;
  // Where the first copy's ink climbs to the bar's level over a stretch
  // (slashes that lean into each other), the last one falls from it
  // over as long, n periods on: measured from the start, not from x = 0,
  // the end says n periods whatever the glyph's bearings.
  const double start = BarStart(p, a, e.strong, e.level);
  // The start shows only where the first copy climbs clear of x = 0,
  // beyond where the climb can be placed (kBarEndDots, or a coarse scan's edge): at x = 0 the
  // printer clips whatever lies left of it, which hides how the glyph
  // sits in its cell.
  const bool startShows = start > endDots;
  out->period = (out->inkEnd - start) / n;
  if (startShows) {
    // Those ends lie half the level in, and where the copies pile up most
    // ink where they meet (a bump on the level, just where the ends
    // ramp), half the level is not the same point of a copy at both: the
    // ink, which adds, says n periods of the level wholly. Where the end
    // shows, or a light rule's mask hides no more of it than a straight
    // line bridges (kBarBridgeDots): a heavy rule hides how much is there.
    const bool endShows = e.clear - e.strong - 1 <= kBarBridgeDots;
    const bool fromInk = endShows && BarPeriodFromInk(p, a, b, start, out->period, n, &out->period);
    // Only the ends tell, to half a dot in the open, or anywhere in the
    // rule that covers it.
    out->uncertainty = (underRule && !fromInk ? p.X(e.clear) - out->inkEnd : endDots) / n;
    // Under a rule the end lies between the last solid column and the
    // rule's far side, no further either way: bounds, not a spread. Read
    // from the ink, the bar's half level is no bound of it.
    if (underRule && !fromInk) {
      out->least = (p.X(e.strong + 1) - endDots - start) / n;
      out->most = (p.X(e.clear) + endDots - start) / n;
    }
    return;
  }
  // Only the end tells: to half a dot in the open, or anywhere in the
  // rule that covers it. And it tells where the last copy's ink stops,
  // not where its advance does: the glyph may stop short of it or run
  // past it (kBarShortEm, kBarPastEm), and the first copy, which would
  // show how it sits in its cell, is cut at x = 0. So the period is
  // bounded, not spread, and the bounds are wide.
  const double endLow = underRule ? p.X(e.strong + 1) - endDots : out->inkEnd - endDots;
  const double endHigh = underRule ? p.X(e.clear) + endDots : out->inkEnd + endDots;
  BearingBounds(endLow, endHigh, pointDots, n, &out->least, &out->most);
  out->uncertainty = std::max(out->period - out->least, out->most - out->period);
}

}  // namespace

bool IsEvenBar(const RowProfile& p, int a, int b, float floor, int pointDots) {
  bool gapless = true;
  double sum = 0, squares = 0;
  int seen = 0;
  for (int i = a; i <= b && gapless; ++i) {
    if (!p.valid[i]) continue;
    gapless = p.ink[i] > floor;
    sum += p.ink[i], squares += p.ink[i] * p.ink[i], ++seen;
  }
  const double mean = seen ? sum / seen : 0;
  return gapless && seen > 0 && squares / seen - mean * mean < kEvenBarVariance * mean * mean &&
         mean < kThinBarShare * pointDots;
}

PeriodReading ReadBar(const RowProfile& p, int n, int pointDots, int a, int b, PeriodReading out) {
  // A coarse scan places a bar's end no more finely than any other edge.
  const double endDots = std::max(kBarEndDots, p.edgeDots);
  const BarEnd e = FindBarEnd(p, a, b);
  out.inkEnd = p.X(e.strong + 1);
  if (BarRunsOn(p, e, pointDots)) {
    out.reason = "its ink runs on past where its bar ends: no end to read it from";
    return out;
  }
  // A bar that ends under a rule is read at the rule's near edge, where
  // a printer that moves by whole dots ends it. Where rules stand so
  // close that their masks join, it may end at any of them: no guess.
  if (ReadHiddenBarEnd(p, n, pointDots, e, endDots, &out)) return out;
  // A rule's blurred flank masks a column or two before its own dots: a
  // bar still solid where the mask begins runs on to the rule.
  const int firstUnit = static_cast<int>(std::ceil(out.inkEnd / n));
  if (e.clear > e.strong + 1 && firstUnit * n < p.X(e.clear) && p.ink[e.strong] >= kSolidUnderFlank * e.level)
    out.inkEnd = firstUnit * n;
  // A row starts at x = 0: one that ends there or before it is no row
  // of copies, whatever ink stands left of the edge.
  if (out.inkEnd <= 0) {
    out.reason = "its ink ends at or before x = 0";
    return out;
  }
  // Joined copies start at x = 0 too: a bar that starts far right of it
  // is no row of them.
  if (std::string past = LastCopyPastInk(p, out.inkStart, out.inkEnd, out.inkEnd / n, n); !past.empty()) {
    out.reason = past;
    return out;
  }
  ReadBarPeriod(p, n, pointDots, a, b, e, endDots, &out);
  // The copies must fit the ink at the period read, not only at the
  // ends' first guess: the ink's own measure weighs where the copies
  // pile up, and ink heavier at the ends than in the middle makes it
  // more periods than the ends hold.
  if (std::string past = LastCopyPastInk(p, out.inkStart, out.inkEnd, out.period, n); !past.empty()) {
    out.reason = past;
    return out;
  }
  out.ok = true;
  out.confidence = kBarConfidence;
  return out;
}

}  // namespace glyfrule
