// Weighing the comb's rivals. A row read at a rival period reads as alike
// as the right one, so the period is only as sure as it beats them; where
// one nearly ties and rounds to another width, the width is left open.
#include "read/period_rivals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "read/whole_dots.h"

namespace glyfrule {

namespace {

/// How the comb's own search weighs the period it picked. Where the
/// rules stand close and hide much of each copy, or what their flanks
/// leave lines up with itself at whole multiples of their spacing, the
/// comb holds other peaks, some narrow, and a little noise or shading
/// moves the highest from one to another: a row read at a rival period
/// reads as alike as the right one. So the period is only as sure as
/// it beats its best rival: the margin 1 - (1 - best) / (1 - rival), the
/// share of what the rival leaves unmatched that the best matches, which
/// is 1 with no rival and 0 for a tie. It caps the confidence.
///
/// A rival is a peak of the comb at least kRivalApartDots from the period
/// read (nearer, it is the same peak's shoulder, and the same width or
/// the next), which stands out of the comb by at least kRivalProminence
/// of the comb's swing over the search (less is a ripple of noise on the
/// slope of a peak, not another way the copies line up).
constexpr double kRivalApartDots = 0.5;   ///< dots
constexpr double kRivalProminence = 0.05;  ///< share of the comb's swing

/// Dots either side of the period a dot off the best within which the
/// comb's highest is sought, and the step it is sought in: a spacing a
/// dot off whose masks hide its mismatches peaks where the copies' ink
/// stands on whole dots, which the best, a fraction off, need not.
constexpr double kNeighbourReachDots = 0.25;
constexpr double kNeighbourStepDots = 0.01;
/// Fine steps in one coarse step of that search, which first finds the
/// top in coarse steps, then finely within one coarse step of it.
constexpr int kNeighbourCoarseSteps = 4;
/// Where the copies' telling edges lie under rules in nearly every copy
/// (an advance near a multiple of the heavy rules' spacing, with the
/// copies running together between them), the comb's top is neither
/// flat nor a peak beside another but broad: periods a dot or more from
/// the best match nearly as well. A period on that top, kRivalApartDots
/// or more from the best, that the best beats by under
/// kRivalUndecidedMargin is a rival like a separate peak, and leaves the
/// widths between open. The top is walked in steps of this many dots.
constexpr double kTopWalkDots = 0.05;

/// The margin by which the comb's best beats its best rival (see
/// kRivalApartDots), from the search's `trials` and their `scores`, with
/// `period` the period read; `*rivalPeriod` gets the rival's period. 1,
/// leaving `*rivalPeriod` alone, where no rival stands.
double RivalMargin(const std::vector<double>& trials, const std::vector<double>& scores, double period,
                   double* rivalPeriod) {
  const int size = static_cast<int>(scores.size());
  if (size < 3) return 1;
  const auto [lowest, highest] = std::minmax_element(scores.begin(), scores.end());
  const double swing = *highest - *lowest;
  if (swing <= 0) return 1;
  double rival = *lowest;
  for (int i = 0; i < size; ++i) {
    if (std::abs(trials[i] - period) < kRivalApartDots) continue;
    if ((i > 0 && scores[i - 1] > scores[i]) || (i + 1 < size && scores[i + 1] > scores[i])) continue;
    // Its prominence: how far it stands above the higher of the lowest
    // points between it and anything as high, either way (so that of two
    // peaks alike each is the other's rival).
    double saddle = -2;
    for (int dir : {-1, 1}) {
      double low = scores[i];
      int j = i + dir;
      for (; j >= 0 && j < size && scores[j] < scores[i]; j += dir) low = std::min(low, scores[j]);
      if (j >= 0 && j < size) saddle = std::max(saddle, low);
    }
    if (saddle < -1) continue;  // the best itself
    if (scores[i] - saddle < kRivalProminence * swing) continue;
    if (scores[i] > rival) rival = scores[i], *rivalPeriod = trials[i];
  }
  return rival <= *lowest || rival >= 1 ? 1 : std::clamp((*highest - rival) / (1 - rival), 0.0, 1.0);
}

/// Lowers the confidence of `r`, a period read from the comb whose
/// search tried the periods `trials` and scored them `scores`, to the
/// margin by which it beats the best rival period (RivalMargin); leaves
/// its width open between the two where the margin is under
/// kRivalUndecidedMargin and they round apart.
void WeighRival(const std::vector<double>& trials, const std::vector<double>& scores, PeriodReading* r) {
  double rivalPeriod = 0;
  const double margin = RivalMargin(trials, scores, r->period, &rivalPeriod);
  r->confidence = std::min(r->confidence, margin);
  const long read = std::lround(r->period), rival = std::lround(rivalPeriod);
  if (margin >= kRivalUndecidedMargin || read == rival) return;
  // Noise that raises a false peak lowers the true one, so the width may
  // lie anywhere between the two.
  r->ok = false;
  const int from = static_cast<int>(std::min(read, rival)), to = static_cast<int>(std::max(read, rival));
  char text[200];
  if (ListWidths(from, to, &r->candidates)) {
    std::snprintf(text, sizeof text, "its width is %d to %d dots: its copies repeat nearly as alike at %.2f dots as at %.2f",
                  from, to, rivalPeriod, r->period);
  } else {
    std::snprintf(text, sizeof text, "its copies repeat nearly as alike at %.2f dots as at %.2f", rivalPeriod,
                  r->period);
  }
  r->reason = text;
}

/// Leaves the width of `r`, read at the best period of comb `score`
/// (scored `best`), open where the comb's highest a dot either side of it
/// (within kNeighbourReachDots of q - 1 and q + 1, to kNeighbourStepDots)
/// is beaten by less than kRivalUndecidedMargin, the margin of
/// RivalMargin, or it leaves no more unmatched than `flat`: the widths
/// from the one to the other. So too `reach` dots either side, each
/// whole dot out to it. Where rules stand close, which pairs a lag
/// compares depends on the lag, and a lag a dot off can hide every edge
/// where it mismatches; its peak is then narrow, parted from the best by
/// a dip too shallow to count as a rival's, yet it matches as well. The
/// margins cap the confidence.
void WeighNeighbours(const CombScore& score, double best, double flat, int reach, PeriodReading* r) {
  if (!r->ok) return;
  const double q = r->period;
  int lowest = static_cast<int>(std::lround(q)), highest = lowest;
  double margin = 1, tied = 0;
  std::vector<int> sides;
  for (int d = 1; d <= reach; ++d) sides.push_back(-d), sides.push_back(d);
  for (int side : sides) {
    // Coarse, then fine about the coarse top: a narrow peak is a few
    // hundredths of a dot wide at its tip but a tenth or more lower down.
    const double lo = q + side - kNeighbourReachDots, hi = q + side + kNeighbourReachDots;
    double top = -1, at = q + side;
    for (double c = lo; c <= hi + 1e-9; c += kNeighbourCoarseSteps * kNeighbourStepDots)
      if (const double v = score(c); v > top) top = v, at = c;
    const double coarse = at;
    for (double c = std::max(lo, coarse - (kNeighbourCoarseSteps - 1) * kNeighbourStepDots);
         c <= std::min(hi, coarse + (kNeighbourCoarseSteps - 1) * kNeighbourStepDots) + 1e-9; c += kNeighbourStepDots)
      if (const double v = score(c); v > top) top = v, at = c;
    // Highest at the window's near end is the best's own slope, which
    // CombTop weighs: no peak of its own.
    if (std::abs(at - q) < std::abs(side) - kNeighbourReachDots + 1.5 * kNeighbourStepDots) continue;
    const double beats = 1 - top <= flat ? 0 : std::clamp((best - top) / (1 - top), 0.0, 1.0);
    if (beats < margin) margin = beats, tied = at;
    if (beats >= kRivalUndecidedMargin) continue;
    const int width = static_cast<int>(std::lround(at));
    lowest = std::min(lowest, width), highest = std::max(highest, width);
  }
  r->confidence = std::min(r->confidence, margin);
  if (lowest == highest) return;
  r->ok = false;
  char text[200];
  std::snprintf(text, sizeof text, "its width is %d to %d dots: its copies repeat nearly as alike at %.2f dots as at %.2f",
                lowest, highest, tied, q);
  r->reason = text;
  r->candidates.clear();
  ListWidths(lowest, highest, &r->candidates);
}

/// Units from one heavy rule to the next: every fifth unit's rule is heavy.
constexpr double kHeavyRuleUnits = 5.0;

/// Leaves the width of `r` open a dot either way where the scan is coarser
/// than a dot a pixel (`edgeDots` above kEdgePlacedDots) and its period
/// lies within kNeighbourReachDots of a whole multiple of the heavy
/// rules' spacing, five units of `copies` dots. There every rule's mask,
/// the heavy ones' widest of all, and what their flanks leave line up
/// with themselves from copy to copy, and a coarse pixel blurs a heavy
/// rule's flank over more than a dot each side: the comb matches that
/// residue as well as the copies and rises at the aligned lag above one a
/// dot off that would match the copies as well (a 72-point monospaced row
/// 181 dots apart read at 180, six times the heavy rules' spacing, at 200
/// and 240 dpi). Rows read so are not decided by the comb.
void WeighAlignedMasks(int copies, double edgeDots, PeriodReading* r) {
  if (!r->ok || !r->candidates.empty() || !(edgeDots > kEdgePlacedDots) || copies <= 0) return;
  const double heavy = kHeavyRuleUnits * copies;
  const double aligned = heavy * std::round(r->period / heavy);
  if (aligned <= 0 || std::abs(r->period - aligned) >= kNeighbourReachDots) return;
  const int width = static_cast<int>(std::lround(aligned));
  r->ok = false;
  r->confidence = std::min(r->confidence, kRivalUndecidedMargin);
  r->candidates.clear();
  ListWidths(width - 1, width + 1, &r->candidates);
  char text[200];
  std::snprintf(text, sizeof text,
                "its width is %d to %d dots: it reads %.3f, a multiple of the heavy rules' spacing, where their masks "
                "line up and the comb cannot tell the copies' spacing from a dot either way",
                width - 1, width + 1, r->period);
  r->reason = text;
}

/// The comb's top about its best period `q`, scored `best` by `score`:
/// the periods next to it, walked out kTopWalkDots at a time, that the
/// best beats by less than kRivalUndecidedMargin (the margin of
/// RivalMargin), in `*left` and `*right`, dots. Walks no further than
/// kMostRivalCandidates dots either way.
void CombTop(const CombScore& score, double q, double best, double* left, double* right) {
  auto close = [&](double c) {
    const double v = score(c);
    return v < 1 && best - v < kRivalUndecidedMargin * (1 - v);
  };
  *left = *right = q;
  while (*left > q - kMostRivalCandidates && close(*left - kTopWalkDots)) *left -= kTopWalkDots;
  while (*right < q + kMostRivalCandidates && close(*right + kTopWalkDots)) *right += kTopWalkDots;
}

/// Leaves the width of `r`, read from a comb whose top spans `left` to
/// `right` dots (CombTop), open between the widths the two ends round
/// to, where that top reaches kRivalApartDots or more from the period:
/// such a top is a rival not apart from the best but joined to it, and
/// says as little which of the widths it spans is the right one. Where it
/// spans more widths than kMostRivalCandidates, the row is not read.
void WeighBroadTop(double left, double right, PeriodReading* r) {
  if (!r->ok || std::max(r->period - left, right - r->period) < kRivalApartDots) return;
  const int from = static_cast<int>(std::lround(left)), to = static_cast<int>(std::lround(right));
  if (from == to) return;
  r->ok = false;
  r->confidence = std::min(r->confidence, kRivalUndecidedMargin);
  char text[200];
  if (ListWidths(from, to, &r->candidates)) {
    std::snprintf(text, sizeof text,
                  "its width is %d to %d dots: its copies repeat nearly as alike anywhere from %.2f to %.2f dots",
                  from, to, left, right);
  } else {
    std::snprintf(text, sizeof text, "its copies repeat nearly as alike anywhere from %.2f to %.2f dots", left,
                  right);
  }
  r->reason = text;
}

/// Most copies the comb may take for one: a period m times the right one
/// (m up to this) is checked against its m-th part. Each copy of a
/// period read at m times the right one is m copies, and the ink reaches
/// m times as far only where something past the row's end (a blot, a
/// neighbour's ink) stretches it, which two copies in three already
/// need; more is a row that is mostly not the copies' ink.
constexpr int kMostCopiesTakenForOne = 3;

/// Dots the lags of ShowsCopies step by: a quarter of the half-dot to
/// which an edge is placed, so that no copy's edge is stepped over.
constexpr double kStretchLagStepDots = 0.125;

/// What the ink past where the copies of a part of a period would end
/// shows (ShowsCopies): copies, ink that shows none, nothing over an
/// expanse where copies could lie unseen, or too little to say.
enum class Stretch { kCopies, kNoCopies, kUnseen, kUntold };

/// Dots a run of hidden columns must pass for copies `q` dots apart, in
/// a row of `copies` copies, to lie unseen under it: a period, and the
/// rules' spacing (`copies` dots), which no rule's mask passes (its
/// flanks stay within the spacing, or the whole row is hidden).
double UnseenRunDots(double q, int copies) { return std::max(q, static_cast<double>(copies)); }

/// Dots in the widest run of columns `p` hides within its samples
/// [from, to).
int WidestHiddenRun(const RowProfile& p, int from, int to) {
  int widest = 0, run = 0;
  for (int i = std::max(0, from); i < std::min(to, static_cast<int>(p.valid.size())); ++i) {
    run = p.valid[i] ? 0 : run + 1;
    widest = std::max(widest, run);
  }
  return widest;
}

/// What the samples [from, to) of `p` (the ink past where the copies of
/// a part of the period would end) show, matched against the row from
/// one to two periods `q` before them: copies where they match by
/// kFlatCombSwing or more better one and two periods back, where copies
/// line up, than at the worst lag between, where copies' edges pass over
/// each other. Ink that shows no copies (a blot, shading) matches the row
/// before it alike at every lag, or drifts as the lag takes in more of
/// the copies, and matches it everywhere as well as the comb asks of
/// copies that repeat alike (kMinCombScore): ink, not paper against ink.
/// kUntold otherwise, and where the rules leave fewer than kMinCombPairs
/// pairs at either lag.
Stretch MatchesCopiesBefore(const RowProfile& p, int from, int to, double q) {
  Sums s;
  auto match = [&](double d) {
    s = Sums{};
    Accumulate(p, p, -d, from, to, 0, static_cast<int>(p.ink.size()), &s);
    return s.Value(kMinCombPairs);
  };
  const double one = match(q);
  if (s.pairs < kMinCombPairs) return Stretch::kUntold;
  const double two = match(2 * q);
  if (s.pairs < kMinCombPairs) return Stretch::kUntold;
  double lowest = std::min(one, two);
  for (double d = q + kStretchLagStepDots; d < 2 * q; d += kStretchLagStepDots) lowest = std::min(lowest, match(d));
  if (std::min(one, two) - lowest >= kFlatCombSwing) return Stretch::kCopies;
  return lowest >= kMinCombScore ? Stretch::kNoCopies : Stretch::kUntold;
}

/// What the samples [from, to) of `p`, a row of `copies` copies (and so
/// of rules `copies` dots apart), show past where the copies of a part
/// of the period `q` would end: as MatchesCopiesBefore tells, or, where
/// it cannot, kUnseen if they hold a run of hidden columns wider than
/// UnseenRunDots. No rule's mask is that wide, but a blot over the band
/// the rules' residue is measured in is, and copies q apart, or the
/// part's last ones, could lie unseen under it.
Stretch ShowsCopies(const RowProfile& p, int from, int to, double q, int copies) {
  const Stretch told = MatchesCopiesBefore(p, from, to, q);
  if (told != Stretch::kUntold) return told;
  return WidestHiddenRun(p, from, to) > UnseenRunDots(q, copies) ? Stretch::kUnseen : Stretch::kUntold;
}

/// Leaves `r`, read at the best of comb `score` (scored `best` there),
/// unread where the comb matches the copies at a part of its period,
/// q / m (m from 2 to kMostCopiesTakenForOne), within
/// kRivalUndecidedMargin of as well as at q (the margin of RivalMargin)
/// and the ink past where n copies of that part end shows no copies, or
/// lies unseen (ShowsCopies: a stretch that tells nothing else is no
/// rival's); the margin over such a part caps the confidence. The
/// search sought the period only where n copies span the ink, so where
/// ink past the row's end stretched it, m copies were taken for one: the
/// part then matches as well as the whole, and nothing in the row but
/// the stretch itself tells which. A glyph whose ink repeats within its
/// advance ('"') matches a part as well too, but its ink past the part's
/// copies is more copies, and their count says q. Where that ink is not
/// seen, only the ink's extent across it says q, and a blot's ink beyond
/// it gives as much.
void WeighParts(const CombScore& score, double best, PeriodReading* r) {
  if (!r->ok) return;
  const RowProfile& p = *score.p;
  double margin = 1, part = 0;
  Stretch stretch = Stretch::kUntold;
  for (int m = 2; m <= kMostCopiesTakenForOne; ++m) {
    const double v = score(r->period / m);
    const double beats = v >= 1 ? 0 : std::clamp((best - v) / (1 - v), 0.0, 1.0);
    if (beats >= margin || beats >= 1) continue;
    const int past = static_cast<int>(std::ceil(r->inkStart + score.copies * r->period / m)) + p.origin;
    // Where the stretch tells nothing else (the rules leave it too few
    // pairs, or what they leave pairs paper with ink), neither does the
    // part's match: the comb then pairs too little to tell a part from
    // the whole, and its spread and its pairs are weighed already.
    const Stretch shown = ShowsCopies(p, std::max(score.from, past), score.to, r->period, score.copies);
    if (shown != Stretch::kNoCopies && shown != Stretch::kUnseen) continue;
    margin = beats, part = r->period / m, stretch = shown;
  }
  r->confidence = std::min(r->confidence, margin);
  if (margin >= kRivalUndecidedMargin) return;
  r->ok = false;
  r->candidates.clear();
  char text[200];
  std::snprintf(text, sizeof text,
                "its copies repeat as alike at %.2f dots as at %.2f, and its ink past where copies %.2f apart would "
                "end %s: a blot may have stretched it",
                part, r->period, part, stretch == Stretch::kUnseen ? "is not seen" : "shows none");
  r->reason = text;
}

/// Leaves `r`, read at period `q` of comb `score`, unread where every
/// pair of copies the comb compares at q straddles a run of hidden
/// columns wider than a period and than the rules' spacing (ShowsCopies:
/// no rule's mask is that wide, but a blot over the band the rules'
/// residue is measured in is): fewer than kMinCombPairs pairs lie both
/// on one side of such a run. Copies could lie unseen under it, so what
/// is paired across it is a copy only if the count of copies between is
/// right, and that count rests on where the ink ends, which a blot past
/// the last copy moves: the comb then matches the first copy with the
/// blot's ink, one edge-less run of ink against another, at the period
/// that makes the blot the last copy.
void WeighCopiesAcrossUnseen(const CombScore& score, PeriodReading* r) {
  if (!r->ok) return;
  const RowProfile& p = *score.p;
  const double q = r->period, wide = UnseenRunDots(q, score.copies);
  Sums within;
  int run = 0, segment = score.from;
  bool split = false;
  for (int i = score.from; i <= score.to; ++i) {
    const bool hidden = i < score.to && !p.valid[i];
    if (hidden) {
      ++run;
      continue;
    }
    // A shown column, or the end: the segment before a wide run, or the
    // last one, is compared on its own.
    if (run > wide || i == score.to) {
      const int end = i == score.to ? score.to : i - run;
      for (int k = 1; k < score.copies; ++k) Accumulate(p, p, k * q, segment, end, segment, end, &within);
      split = split || run > wide;
      segment = i;
    }
    run = 0;
  }
  if (!split || within.pairs >= kMinCombPairs) return;
  r->ok = false;
  r->candidates.clear();
  r->confidence = std::min(r->confidence, kRivalUndecidedMargin);
  char text[200];
  std::snprintf(text, sizeof text,
                "its copies %.2f dots apart are compared only across columns hidden over more than a period, where "
                "copies may lie unseen: a blot may have carried its ink on",
                q);
  r->reason = text;
}

}  // namespace

void WeighRivals(const CombSearch& search, const CombPeak& peak, const Sums& atPeriod, int a, int b,
                 PeriodReading* out) {
  const CombScore& score = search.score;
  const RowProfile& p = *score.p;
  const int n = score.copies;
  WeighRival(search.trials, search.scores, out);
  WeighParts(score, score(out->period), out);
  WeighCopiesAcrossUnseen(score, out);
  // A plateau's width is open already: its uncertainty is half of it.
  // With more than a dozen copies the lags pair copies at every phase of
  // the rules' pattern, and no lag a dot off hides all it mismatches.
  if (!score.pooled || peak.plateau != 0) return;
  double topLeft = 0, topRight = 0;
  CombTop(score, peak.q, peak.final, &topLeft, &topRight);
  WeighBroadTop(topLeft, topRight, out);
  // Copies that match but for where the samples stand (kSampleSlipDots
  // on the darkest column's edge, in the nearest lag) match: the share
  // that leaves unmatched, or the sums' rounding, is no mismatch.
  float darkest = 0;
  for (int i = a; i <= b; ++i)
    if (p.valid[i]) darkest = std::max(darkest, p.ink[i]);
  const double slip = kSampleSlipDots * darkest, spread = atPeriod.aa + atPeriod.bb;
  const double flat = std::max(kCombFlat, spread > 0 ? slip * slip / spread : 0);
  // Few copies compare in a pair or three, so that a lag up to the
  // rules' spacing off can hide every edge it mismatches as well.
  WeighNeighbours(score, score(out->period), flat, n < kFewCopies ? n - 1 : 1, out);
  WeighAlignedMasks(n, p.edgeDots, out);
}

}  // namespace glyfrule
