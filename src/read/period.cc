#include "read/period.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace glyfrule {

std::string CoarseScanNote(double edgeDots) {
  if (!(edgeDots > kEdgePlacedDots)) return {};
  const double pixelsPerDot = 0.5 / edgeDots;
  char text[120];
  std::snprintf(text, sizeof text, " (scanned at about %.0f dpi, a pixel %.1f dots: 300 dpi or more may decide it)",
                10.0 * std::lround(30 * pixelsPerDot), 1 / pixelsPerDot);
  return text;
}

double EdgeDotsAt(double pixelsPerDot) {
  return pixelsPerDot >= kSharpPixelsPerDot ? kEdgePlacedDots : std::max(kEdgePlacedDots, 0.5 / pixelsPerDot);
}

bool InkAt(const RowProfile& p, double x, double* ink) {
  const double at = x + p.origin;
  const int j = static_cast<int>(std::floor(at));
  if (j < 0 || j + 1 >= static_cast<int>(p.ink.size()) || !p.valid[j] || !p.valid[j + 1]) return false;
  *ink = p.ink[j] + (p.ink[j + 1] - p.ink[j]) * (at - j);
  return true;
}

namespace {

/// Sums of one correlation of `a` with `b` read `shift` dots further on
/// (b's sample j holds x = j - b.origin), over the pairs of a's samples
/// [from, to) and b's samples [bFrom, bTo) where both are valid.
struct Sums {
  double ab = 0, aa = 0, bb = 0;
  int pairs = 0;
  double Value(int minPairs) const {
    return pairs < minPairs || aa <= 0 || bb <= 0 ? 0 : ab / std::sqrt(aa * bb);
  }
  /// Like Value, but 1 only when the two also carry the same ink.
  double Match(int minPairs) const {
    return pairs < minPairs || aa + bb <= 0 ? 0 : 2 * ab / (aa + bb);
  }
};

void Accumulate(const RowProfile& a, const RowProfile& b, double shift, int from, int to,
                int bFrom, int bTo, Sums* sums) {
  const int nb = static_cast<int>(b.ink.size());
  const double offset = shift + b.origin - a.origin;  // a index -> b index
  const int whole = static_cast<int>(std::floor(offset));
  const float t = static_cast<float>(offset - whole);
  from = std::max({from, -whole, bFrom - whole});
  to = std::min({to, nb - 1 - whole, bTo - 1 - whole});
  // The sums in locals and the samples through plain pointers: the masks
  // are bytes, which may alias anything, so through *sums and the
  // vectors every pair would store the sums and load them back. Each
  // adds in the same order from the same start, to the bit.
  const float* aInk = a.ink.data();
  const float* bInk = b.ink.data();
  const unsigned char* aValid = a.valid.data();
  const unsigned char* bValid = b.valid.data();
  double ab = sums->ab, aa = sums->aa, bb = sums->bb;
  int pairs = sums->pairs;
  for (int i = from; i < to; ++i) {
    if (!aValid[i]) continue;
    const int j = i + whole;
    if (!bValid[j] || !bValid[j + 1]) continue;
    const double x = aInk[i], y = bInk[j] + (bInk[j + 1] - bInk[j]) * t;
    ab += x * y, aa += x * x, bb += y * y;
    ++pairs;
  }
  sums->ab = ab, sums->aa = aa, sums->bb = bb;
  sums->pairs = pairs;
}

/// Correlation of a row with itself over its samples [from, to).
double Correlate(const RowProfile& a, const RowProfile& b, double shift, int from, int to,
                 int minPairs) {
  Sums s;
  Accumulate(a, b, shift, from, to, from, to, &s);
  return s.Value(minPairs);
}

/// The row against itself at every multiple of `q` it holds, pooled:
/// where rules hide much of the row, single lags see too few pairs. A
/// pair k copies apart places the period k times as finely (a printer
/// draws each copy's stems on whole pixels, so neighbours stand a pixel
/// nearer or further); it weighs sqrt(k) times as much, not k, since a
/// far lag's few pairs jump as one of them slips under a rule.
Sums CombSums(const RowProfile& p, double q, int copies, int from, int to) {
  Sums s;
  for (int k = 1; k < copies; ++k) {
    Sums lag;
    Accumulate(p, p, k * q, from, to, from, to, &lag);
    const double w = std::sqrt(k);
    s.ab += w * lag.ab, s.aa += w * lag.aa, s.bb += w * lag.bb;
    s.pairs += lag.pairs;
  }
  return s;
}

double Comb(const RowProfile& p, double q, int copies, int from, int to) {
  return CombSums(p, q, copies, from, to).Value(8);
}

/// How many copies' worth of samples a comb of `copies` copies that
/// compares `pairs` pairs (CombSums) compares: those pairs over the
/// samples one copy of `p` shows, on average, of the ink in samples
/// [inkFrom, inkTo].
double PairedCopies(const RowProfile& p, int pairs, int copies, int inkFrom, int inkTo) {
  int shown = 0;
  for (int i = inkFrom; i <= inkTo; ++i) shown += p.valid[i];
  return shown > 0 ? static_cast<double>(pairs) * copies / shown : 0;
}

/// Pairs the lags of a comb of `copies` copies `q` dots apart would
/// compare over the ink in samples [a, b] if no rule hid any: for each
/// lag k, the columns of the ink that have a partner k periods on. No
/// fewer than one copy's share of the ink's columns: a lag that pairs a
/// sliver at the row's ends (a period near the whole extent) says
/// nothing of the copies, however well the sliver matches.
double UnmaskedPairs(int a, int b, double q, int copies) {
  double pairs = 0;
  for (int k = 1; k < copies; ++k) pairs += std::max(0.0, (b - a + 1) - k * q);
  return std::max(pairs, double(b - a + 1) / copies);
}

/// How far off the period `q` of a comb scored `best` there may be, from
/// the comb's own fall a dot either side: where it falls by L over a dot,
/// a period u off loses about L u^2 (a peak's tip is round where blur
/// softens the edges), and noise that leaves 1 - best unmatched at the
/// peak moves it by as much as that loss: u = sqrt((1 - best) / L). The
/// nearer side sets L. No less than kSampleSlipDots, how well the page's
/// registration places a sample. Where the comb does not fall, half a
/// dot: the width is then open to both whole dots beside the period.
template <class Score>
double CombSpread(const Score& score, double q, double best) {
  const double fall = best - std::max(score(q - 1), score(q + 1));
  if (!(fall > 0)) return 0.5;
  return std::max(kSampleSlipDots, std::sqrt(std::max(0.0, 1 - best) / fall));
}

/// The lag near `centre` (within +-`reach`) where the row best matches
/// itself, to 1/40 dot.
double BestLag(const RowProfile& p, double centre, double reach, int from, int to,
               double* score) {
  double best = centre, bestScore = -1;
  const double step = 0.1;
  for (double d = centre - reach; d <= centre + reach + 1e-9; d += step) {
    const double c = Correlate(p, p, d, from, to, 8);
    if (c > bestScore) bestScore = c, best = d;
  }
  // A parabola through the best and its neighbours places the peak.
  const double l = Correlate(p, p, best - step, from, to, 8);
  const double r = Correlate(p, p, best + step, from, to, 8);
  const double den = l - 2 * bestScore + r;
  if (den < 0) best += std::clamp(0.5 * (l - r) / den, -0.5, 0.5) * step;
  *score = bestScore;
  return best;
}

/// Whether a rule (or the scan's edge) hides the column at x.
bool Hidden(const RowProfile& p, double x) {
  const int j = static_cast<int>(std::floor(x)) + p.origin;
  return j >= 0 && j < static_cast<int>(p.ink.size()) && !p.valid[j];
}

/// Where the first copy's ink begins, for copies `q` dots apart whose
/// first ink shows at `inkStart`: there, unless a rule stands a period
/// before it, within half a period of x = 0, where the first copy may lie
/// hidden and the ink that shows be the second's.
double FirstCopyInk(const RowProfile& p, double inkStart, double q) {
  double firstInk = inkStart;
  while (firstInk - q >= -q / 2 && Hidden(p, firstInk - q)) firstInk -= q;
  return firstInk;
}

/// Why `n` copies `q` dots apart cannot be the row's ink from `inkStart`
/// to `inkEnd`: the last copy's ink, which begins n - 1 periods after the
/// first's and is at least a column wide, would begin past where the ink
/// ends, and no rule stands where it would begin to hide it. Empty where
/// it fits.
std::string LastCopyPastInk(const RowProfile& p, double inkStart, double inkEnd, double q, int n) {
  const double last = FirstCopyInk(p, inkStart, q) + (n - 1) * q;
  if (last + 1 <= inkEnd + kCopyEndSlack) return {};
  // A rule may hide it, within the row; past the profile's end nothing does.
  const double profileEnd = p.X(static_cast<double>(p.ink.size()));
  for (double x = last - kCopyEndSlack; x <= last + kCopyEndSlack && last + 1 <= profileEnd; x += 1)
    if (Hidden(p, x)) return {};
  char text[160];
  std::snprintf(text, sizeof text, "its ink ends at %.0f dots, before the last of %d copies %.2f dots apart",
                inkEnd, n, q);
  return text;
}

/// Why the copies `q` dots apart do not fit the row's ink: the last copy
/// begins past it (LastCopyPastInk), or the last copies, whose columns
/// show, carry too little of the ink the mean of all copies puts there.
/// Empty where they fit.
std::string CopiesMisfit(const RowProfile& p, double inkStart, double inkEnd, double q, int n) {
  if (std::string past = LastCopyPastInk(p, inkStart, inkEnd, q, n); !past.empty()) return past;
  const double firstInk = FirstCopyInk(p, inkStart, q);
  const int length = std::max(1, static_cast<int>(std::floor(q)));
  // Copy k's window runs from base + k q, one period long; its sample x,
  // or -1 where a rule or the profile's end hides it.
  double base = std::floor(firstInk);
  auto sample = [&](int k, int x) -> double {
    double v = 0;
    return InkAt(p, base + x + k * q, &v) ? v : -1;
  };
  std::vector<double> fold(length);
  auto foldCopies = [&] {
    for (int x = 0; x < length; ++x) {
      int count = 0;
      fold[x] = 0;
      for (int k = 0; k < n; ++k)
        if (const double v = sample(k, x); v >= 0) fold[x] += v, ++count;
      if (count > 0) fold[x] /= count;
    }
  };
  // Each window must hold one copy whole, not the end of one and the start
  // of the next: where a rule hides the first copy's start, its first ink
  // that shows is mid-glyph. The windows end where the copies leave the
  // least ink, between them.
  foldCopies();
  const int gap = static_cast<int>(std::min_element(fold.begin(), fold.end()) - fold.begin());
  if (gap > 0) {
    base += gap - q;
    foldCopies();
  }
  double whole = 0;
  for (double v : fold) whole += v;
  if (whole <= 0) return {};
  // From the last copy back, the copies so far pooled: ink past the row's
  // end leaves the copies from some k on all weak, weaker than any copy
  // before them, where a copy that noise or dropout thins stands among
  // others as thin (small type, where a copy is a few pixels).
  std::vector<double> share(n, -1);  // each judged copy's carried / expected
  for (int k = 0; k < n; ++k) {
    double carried = 0, expected = 0;
    for (int x = 0; x < length; ++x)
      if (const double v = sample(k, x); v >= 0) carried += v, expected += fold[x];
    if (expected >= kCopySeenShare * whole) share[k] = carried / expected;
  }
  double carried = 0, expected = 0;
  for (int k = n - 1; k > 0; --k) {
    for (int x = 0; x < length; ++x)
      if (const double v = sample(k, x); v >= 0) carried += v, expected += fold[x];
    if (n - k < kWeakTailCopies) continue;
    if (expected < kCopySeenShare * whole || carried >= kWeakestCopyShare * expected) continue;
    double weakestBefore = 2;
    for (int j = 0; j < k; ++j)
      if (share[j] >= 0) weakestBefore = std::min(weakestBefore, share[j]);
    if (carried >= weakestBefore * expected) continue;
    char text[160];
    std::snprintf(text, sizeof text,
                  "its last %d of %d copies %.2f dots apart carry %.0f %% of the ink the others put there",
                  n - k, n, q, 100 * carried / expected);
    return text;
  }
  return {};
}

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

/// Lists the whole-dot widths `from` to `to` in `*candidates`, where
/// they number fewer than kMostRivalCandidates + 1 (to - from under
/// kMostRivalCandidates); a longer list tells no more, so none is listed
/// then. Returns whether they were listed.
bool ListWidths(int from, int to, std::vector<int>* candidates) {
  if (to - from >= kMostRivalCandidates) return false;
  for (int w = from; w <= to; ++w) candidates->push_back(w);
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
template <class Score>
void WeighNeighbours(const Score& score, double best, double flat, int reach, PeriodReading* r) {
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
    for (double c = lo; c <= hi + 1e-9; c += 4 * kNeighbourStepDots)
      if (const double v = score(c); v > top) top = v, at = c;
    const double coarse = at;
    for (double c = std::max(lo, coarse - 3 * kNeighbourStepDots);
         c <= std::min(hi, coarse + 3 * kNeighbourStepDots) + 1e-9; c += kNeighbourStepDots)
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
  const double heavy = 5.0 * copies;  // the fifth units' rules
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
template <class Score>
void CombTop(const Score& score, double q, double best, double* left, double* right) {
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
  while (first < strong && !(p.valid[first] && p.ink[first] >= 0.5f * level)) ++first;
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
  for (int pass = 0; pass < 2; ++pass) {
    const int whole = static_cast<int>(std::floor((end - start) / q)) - 2;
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

/// The comb of `copies` copies at the whole-dot lag `w`, lag k pairing
/// the samples k w apart where both show, without reading between
/// samples: a column alone between two masks still pairs with one alone
/// a whole number of dots on. Over the samples [from, to); only pairs
/// where either sample holds more than `paper` count.
Sums WholeLagSums(const RowProfile& p, int w, int copies, int from, int to, float paper) {
  Sums s;
  for (int k = 1; k < copies; ++k) {
    const int lag = k * w;
    for (int i = from; i + lag < to; ++i) {
      if (!p.valid[i] || !p.valid[i + lag] || std::max(p.ink[i], p.ink[i + lag]) <= paper) continue;
      const double x = p.ink[i], y = p.ink[i + lag];
      s.ab += x * y, s.aa += x * x, s.bb += y * y;
      ++s.pairs;
    }
  }
  return s;
}

/// Reads `*r`, a row of `copies` (fewer than kFewCopies) whose comb could
/// not compare its copies, at whole-dot lags from `lo` to `hi` dots
/// (WholeLagSums), for ink in samples [a, b]. A printer that moves by
/// whole dots puts every copy a whole number of dots on, so its copies
/// match at one whole lag; where rules stand 2 dots apart only every
/// other column shows, and at an odd lag each copy shows the columns the
/// other hides: such a lag cannot be compared at all. A lag counts where
/// it pairs kMinPairedShare of what it would unmasked (UnmaskedPairs). A
/// Only pairs where either column holds more ink than `paper` count: at a
/// lag near the whole extent the copies' paper pairs with paper, and the
/// first copy's start with the last's end, a sliver that matches. The
/// best lag that counts stands. Out from it
/// either way, every lag that cannot be compared is left open, up to one
/// that can and that the best beats by kRivalUndecidedMargin; past that,
/// any that the best does not beat so is left open too. Open, the width
/// lists those lags (none past kMostRivalCandidates) at a confidence no
/// higher than that margin. Returns false, leaving `*r` alone, where no
/// lag counts or the best matches under half.
bool ReadWholeDotLags(const RowProfile& p, int copies, int a, int b, float paper, double lo, double hi,
                      PeriodReading* r) {
  const int size = static_cast<int>(p.ink.size());
  const int from = std::max(0, a - 2), to = std::min(size, b + 3);
  const int first = std::max(1, static_cast<int>(std::ceil(lo))), last = static_cast<int>(std::floor(hi));
  if (last < first) return false;
  constexpr double kUncompared = -1;  // the lag cannot be compared
  std::vector<double> match(last - first + 1, kUncompared);
  int best = -1;
  for (int w = first; w <= last; ++w) {
    const Sums s = WholeLagSums(p, w, copies, from, to, paper);
    if (s.pairs < kMinPairedShare * UnmaskedPairs(a, b, w, copies)) continue;
    // Copies are inked alike: how much ink they match, not only its shape
    // (a sliver matches any other in shape), over as many pairs as the
    // comb asks for.
    match[w - first] = s.Match(8);
    if (best < 0 || match[w - first] > match[best - first]) best = w;
  }
  if (best < 0 || match[best - first] < 0.5) return false;
  if (!CopiesMisfit(p, p.X(a), p.X(b + 1), best, copies).empty()) return false;
  const double top = match[best - first];
  // Out from the best either way, every lag is left open until one that
  // can be compared and that the best beats by kRivalUndecidedMargin;
  // past that, lags that match within it are rivals all the same.
  int lowest = best, highest = best;
  double margin = 1;
  auto beaten = [&](int w) {
    const double m = match[w - first];
    const double beats = m >= 1 ? 0 : std::clamp((top - m) / (1 - m), 0.0, 1.0);
    margin = std::min(margin, beats);
    return beats >= kRivalUndecidedMargin;
  };
  for (int dir : {-1, 1}) {
    bool walled = false;
    for (int w = best + dir; w >= first && w <= last; w += dir) {
      if (match[w - first] == kUncompared) {
        if (!walled) (dir < 0 ? lowest : highest) = w;
        continue;
      }
      if (beaten(w)) walled = true;
      else (dir < 0 ? lowest : highest) = w;
    }
  }
  r->incomparable = false;
  r->period = best;
  r->uncertainty = kSampleSlipDots;
  r->confidence = std::clamp(std::min(top, margin), 0.0, 1.0);
  r->candidates.clear();
  if (lowest == highest) {
    r->ok = true;
    r->reason.clear();
    return true;
  }
  r->ok = false;
  r->confidence = std::min(r->confidence, kRivalUndecidedMargin);
  char text[200];
  if (ListWidths(lowest, highest, &r->candidates))
    std::snprintf(text, sizeof text,
                  "its width is %d to %d dots: its copies match best %d dots apart, and what the rules "
                  "leave does not tell the others from it",
                  lowest, highest, best);
  else
    std::snprintf(text, sizeof text, "its copies match %d to %d dots apart alike", lowest, highest);
  r->reason = text;
  return true;
}

}  // namespace

PeriodReading ReadPeriod(const RowProfile& p, int n, int pointDots) {
  PeriodReading out;
  // A coarse scan places a bar's end no more finely than any other edge.
  const double endDots = std::max(kBarEndDots, p.edgeDots);
  const int size = static_cast<int>(p.ink.size());
  float peak = 0;
  for (int i = 0; i < size; ++i)
    if (p.valid[i]) peak = std::max(peak, p.ink[i]);
  // Even the thinnest stroke of a glyph outweighs what rules and noise
  // leave in a column.
  if (peak < std::max(0.6, 0.03 * pointDots)) {
    out.reason = "the row is blank";
    return out;
  }
  // Well above what a rule's blurred flank leaves beside its mask: less
  // is paper.
  const float paper = std::max(0.5f, std::min(1.0f, 0.3f * peak));
  // A run of the glyph's ink: a tenth of its darkest column, which the
  // blur of an edge and the specks of noise stay under.
  const float floor = std::max(paper, 0.1f * peak);
  // The row is a chain of ink runs with gaps under a copy's width (no
  // glyph leaves most of an em blank); specks of noise
  // are single columns, and dust stands apart from the chain or is faint.
  // Where rules stand further apart than that, a copy hidden under a heavy
  // rule may widen a gap up to the next rule's blurred flank, no further.
  const double spread = n >= 0.5 * pointDots ? std::min(1.2 * pointDots, 0.9 * n) : 0.9 * pointDots;
  const int gapLimit = std::max(12, static_cast<int>(spread));
  // A narrow glyph can lie wholly under a rule: a gap that a rule
  // interrupts may hold one hidden copy, so two gaps and the speck of it
  // that shows.
  const int hiddenGapLimit = 2 * gapLimit + 2;
  int a = -1, b = -1, runStart = -1, runLength = 0, last = -1, gap = 0, runGap = 0, widest = 0, chainGap = 0;
  int paperGap = 0, runPaperGap = 0;  // the gap's paper alone (see below)
  float runPeak = 0;
  std::vector<std::pair<int, float>> chain;  // the chain's runs: last column, peak
  for (int i = 0; i <= size; ++i) {
    if (i < size && !p.valid[i]) continue;  // rules neither join nor part runs
    if (i < size && p.ink[i] > floor) {
      if (runLength++ == 0) runPeak = 0, runGap = gap, runPaperGap = paperGap, runStart = i;
      runPeak = std::max(runPeak, p.ink[i]);
      last = i;
      continue;
    }
    const bool speck = runLength <= 2 && runPeak < 0.25f * peak;
    // One column beside a rule is what the rule leaves of a copy, when
    // the rest of a copy as wide as the others fits under the rule.
    int hiding = i - last - 1;
    for (int j = runStart - 1; j >= 0 && !p.valid[j]; --j) hiding = std::max(hiding, runStart - j);
    const bool clipped = runLength == 1 && hiding > 0 && hiding + 1 >= widest;
    // A hairline stem in small type is one column, but dark as the row.
    const bool stem = runLength == 1 && runPeak >= 0.5f * peak;
    const bool copy = (runLength >= 2 || clipped || stem) && !speck;
    if (copy) {
      bool masked = false;  // does a rule interrupt the gap before this run?
      for (int j = b + 1; a >= 0 && j < runStart && !masked; ++j) masked = !p.valid[j];
      // Past a hidden copy comes a whole one, not the two flanks of a rule.
      const bool whole = 2 * (last - runStart + 1) >= widest;
      if (a < 0) a = runStart, b = last;
      else if (runPaperGap <= gapLimit || (masked && whole && runPaperGap <= hiddenGapLimit)) b = last, chainGap = std::max(chainGap, runGap);
      else break;
      chain.emplace_back(last, runPeak);
      gap = paperGap = 0;
      widest = std::max(widest, runLength);
    } else {
      gap += runLength, paperGap += runLength;
    }
    runLength = 0;
    // What parts the chain is paper. Ink under the floor but above paper
    // between runs is a hairline of the glyph that a heavy stem outweighs
    // tenfold (the bar of a "+" beside its stem, thinned): it joins the
    // runs, though it is no run itself, and the gap between them (the
    // row's widest, to tell its own end from a cut) still spans it.
    if (a >= 0) ++gap, paperGap += !(i < size && p.ink[i] > paper);
  }
  if (a < 0) {
    out.reason = "the row is blank";
    return out;
  }
  // The copies of one row are inked alike, so the runs of its last copy
  // are as dark as the others'. Faint runs that trail the chain are ink
  // past the row's end: a neighbouring row's glyphs reaching into the
  // band, or a flatbed's shading.
  std::vector<float> peaks;
  for (const auto& run : chain) peaks.push_back(run.second);
  std::nth_element(peaks.begin(), peaks.begin() + peaks.size() / 2, peaks.end());
  const float typical = peaks[peaks.size() / 2];
  while (chain.size() > 1 && chain.back().second < kFaintRunShare * typical) chain.pop_back();
  b = chain.back().first;
  out.widestGap = chainGap;
  out.inkStart = p.X(a);
  out.inkEnd = out.inkReach = p.X(b + 1);
  const double extent = out.inkEnd - out.inkStart;
  // n copies at period q span (n - 1) q plus one glyph's ink, which is
  // more than nothing and, bearings overhanging, under two periods.
  const double slack = 4;
  const double lo = std::max(1.0, (extent - slack) / (n + 0.75));
  const double hi = (extent + slack) / (n - 1);
  const int from = std::max(0, a - 2), to = std::min(size, b + 3);
  // Few copies: the comb over all of them, pooled, places the period.
  // Many: the small multiples pick the peak and ever longer lags, up to
  // first copy against last, fix it.
  const bool pooled = n <= 12;
  const int k0 = std::min(n - 1, 8);
  // No finer: where the masks of a row's rules line up with themselves
  // (at whole dots) the comb has narrow spikes, and a finer grid lands on
  // them instead of the copies' broad peak.
  const double step = 0.5 / k0;
  auto score = [&](double q) {
    if (pooled) return Comb(p, q, n, from, to);
    double sum = 0;
    for (int k = 1; k <= k0; ++k) sum += Correlate(p, p, k * q, from, to, 8);
    return sum / k0;
  };
  double best = lo, bestScore = -1, worstScore = 2;
  std::vector<double> trials, scores;  // the search, for the rival period
  for (double q = lo; q <= hi; q += step) {
    const double v = score(q);
    if (v > bestScore) bestScore = v, best = q;
    worstScore = std::min(worstScore, v);
    trials.push_back(q), scores.push_back(v);
  }
  if (bestScore < 0.5) {
    // Copies that could hardly be compared are not shown to be unlike:
    // the scan is too blurred for rules this close, which a sharper scan
    // or more copies a row (/C) would part.
    out.incomparable = LoneColumnShare(p, out.inkStart, out.inkEnd) >= kLoneColumnShare;
    if (out.incomparable && n < kFewCopies && ReadWholeDotLags(p, n, a, b, paper, lo, hi, &out)) return out;
    out.reason = out.incomparable
                     ? "its copies cannot be compared: the rules leave most of its columns alone between their masks"
                     : "its copies do not repeat alike";
    return out;
  }
  // Copies that join into a thin, even bar, with no gap and no strokes,
  // are a bar however the comb wavers where rules and noise break its
  // flatness; a glyph that fills its cell in small type is no bar.
  bool gapless = true;
  double sum = 0, squares = 0;
  int seen = 0;
  for (int i = a; i <= b && gapless; ++i) {
    if (!p.valid[i]) continue;
    gapless = p.ink[i] > floor;
    sum += p.ink[i], squares += p.ink[i] * p.ink[i], ++seen;
  }
  const double mean = seen ? sum / seen : 0;
  const bool even = gapless && seen > 0 && squares / seen - mean * mean < 0.0625 * mean * mean &&
                    mean < 0.15 * pointDots;
  if (bestScore - worstScore < 0.02 || even) {
    // Copies that run together show no period: only the ends tell, and
    // they say where the row ends.
    // The bar's own level, not the row's peak, which a rule's flank or a
    // speck can set: the bar ends where it falls below half of it.
    std::vector<float> bar;
    for (int i = a; i <= b; ++i)
      if (p.valid[i]) bar.push_back(p.ink[i]);
    std::nth_element(bar.begin(), bar.begin() + bar.size() / 2, bar.end());
    const float level = bar[bar.size() / 2];
    int strong = b;  // where the bar itself ends, not the blur beside the rules
    while (strong > a && !(p.valid[strong] && p.ink[strong] >= 0.5f * level)) --strong;
    out.inkEnd = p.X(strong + 1);
    // A bar ends in a step down to the paper. Where the ink past that end
    // still holds a share of the bar's level, the row fades along its
    // length (a flatbed's light falls off) and the end found is only where
    // it sank below the floor, or other ink (a neighbouring row's glyphs)
    // stands where the bar may go on: either way not where the copies end.
    const int past = std::max(kBarPastMinDots, static_cast<int>(kBarPastPoints * pointDots));
    double pastInk = 0;
    int pastSeen = 0;
    for (int i = strong + 1 + kBarEdgeDots; i < std::min(size, strong + 1 + kBarEdgeDots + past); ++i)
      if (p.valid[i]) pastInk += p.ink[i], ++pastSeen;
    if (pastSeen >= kBarPastMinDots / 2 && pastInk > kBarPastShare * level * pastSeen) {
      out.reason = "its ink runs on past where its bar ends: no end to read it from";
      return out;
    }
    // A bar that ends under a rule is read at the rule's near edge, where
    // a printer that moves by whole dots ends it. Where rules stand so
    // close that their masks join, it may end at any of them: no guess.
    int clear = strong + 1;
    while (clear < size && !p.valid[clear]) ++clear;
    const int firstUnit = static_cast<int>(std::ceil(out.inkEnd / n));
    const int lastUnit = static_cast<int>(std::floor(p.X(clear) / n));
    if (clear > strong + 1 && lastUnit > firstUnit && (clear == size || p.ink[clear] < 0.5f * level)) {
      out.reason = "its end is hidden under the rules of units " + std::to_string(firstUnit) + " to " +
                   std::to_string(lastUnit);
      out.hidden = true;
      // The glyph's ink need not stop at its advance (kBarShortEm,
      // kBarPastEm), so widths beside the rules' units are as likely.
      double low = 0, high = 0;
      BearingBounds(p.X(strong + 1) - endDots, p.X(clear) + endDots, pointDots, n, &low, &high);
      const int from = std::min(firstUnit, static_cast<int>(std::floor(low + 0.5)));
      const int to = std::max(lastUnit, static_cast<int>(std::floor(high + 0.5)));
      if (from < firstUnit || to > lastUnit)
        out.reason += ", and its glyph may stop short of its advance or run past it: its width is " +
                      std::to_string(from) + " to " + std::to_string(to) + " dots";
      ListWidths(from, to, &out.candidates);
      return out;
    }
    // A rule's blurred flank masks a column or two before its own dots: a
    // bar still solid where the mask begins runs on to the rule.
    const bool underRule = clear > strong + 1;
    if (underRule && firstUnit * n < p.X(clear) && p.ink[strong] >= 0.75f * level)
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
    // Where the first copy's ink climbs to the bar's level over a stretch
    // (slashes that lean into each other), the last one falls from it
    // over as long, n periods on: measured from the start, not from x = 0,
    // the end says n periods whatever the glyph's bearings.
    const double start = BarStart(p, a, strong, level);
    // The start shows only where the first copy climbs clear of x = 0,
    // beyond where the climb can be placed (kBarEndDots, or a coarse scan's edge): at x = 0 the
    // printer clips whatever lies left of it, which hides how the glyph
    // sits in its cell.
    const bool startShows = start > endDots;
    out.period = (out.inkEnd - start) / n;
    if (startShows) {
      // Those ends lie half the level in, and where the copies pile up most
      // ink where they meet (a bump on the level, just where the ends
      // ramp), half the level is not the same point of a copy at both: the
      // ink, which adds, says n periods of the level wholly. Where the end
      // shows, or a light rule's mask hides no more of it than a straight
      // line bridges (kBarBridgeDots): a heavy rule hides how much is there.
      const bool endShows = clear - strong - 1 <= kBarBridgeDots;
      const bool fromInk = endShows && BarPeriodFromInk(p, a, b, start, out.period, n, &out.period);
      // Only the ends tell, to half a dot in the open, or anywhere in the
      // rule that covers it.
      out.uncertainty = (underRule && !fromInk ? p.X(clear) - out.inkEnd : endDots) / n;
      // Under a rule the end lies between the last solid column and the
      // rule's far side, no further either way: bounds, not a spread. Read
      // from the ink, the bar's half level is no bound of it.
      if (underRule && !fromInk) {
        out.least = (p.X(strong + 1) - endDots - start) / n;
        out.most = (p.X(clear) + endDots - start) / n;
      }
    } else {
      // Only the end tells: to half a dot in the open, or anywhere in the
      // rule that covers it. And it tells where the last copy's ink stops,
      // not where its advance does: the glyph may stop short of it or run
      // past it (kBarShortEm, kBarPastEm), and the first copy, which would
      // show how it sits in its cell, is cut at x = 0. So the period is
      // bounded, not spread, and the bounds are wide.
      const double endLow = underRule ? p.X(strong + 1) - endDots : out.inkEnd - endDots;
      const double endHigh = underRule ? p.X(clear) + endDots : out.inkEnd + endDots;
      BearingBounds(endLow, endHigh, pointDots, n, &out.least, &out.most);
      out.uncertainty = std::max(out.period - out.least, out.most - out.period);
    }
    // The copies must fit the ink at the period read, not only at the
    // ends' first guess: the ink's own measure weighs where the copies
    // pile up, and ink heavier at the ends than in the middle makes it
    // more periods than the ends hold.
    if (std::string past = LastCopyPastInk(p, out.inkStart, out.inkEnd, out.period, n); !past.empty()) {
      out.reason = past;
      return out;
    }
    out.ok = true;
    out.confidence = 0.5;
    return out;
  }
  double q = best, final = bestScore, plateau = 0;
  double topLeft = 0, topRight = 0;  // the comb's top (CombTop), where pooled
  // How finely the copies place the period: a copy's edges are found to
  // about half a dot (p.edgeDots), over the span of the farthest copies that are paired.
  // Pooled, every pair counts; else the longest lag that stood.
  double span = pooled ? n - 1 : k0;
  if (pooled) {
    const double fine = 0.01;
    for (double c = best - step; c <= best + step + 1e-9; c += fine) {
      const double v = score(c);
      if (v > final) final = v, q = c;
    }
    // Every pair of copies counts: the longest lag alone pairs two copies
    // only, and where rules hide their edges it drifts.
    const double l = score(q - fine), r = score(q + fine), den = l - 2 * final + r;
    if (den < 0) q += std::clamp(0.5 * (l - r) / den, -0.5, 0.5) * fine;
    // Where every edge that could place the copies lies under a rule in
    // all of them (an advance that is a multiple of the rules' pattern),
    // the copies match as well over a dot or more of spacing: the comb is
    // flat there to a millionth, the peak is anywhere on it, and the
    // middle is the fairest reading. A peak that is merely shallow still
    // falls away from its top by more than that within a tenth of a dot.
    const double flat = final - 1e-6;
    const double reach = 2, walk = 0.02;
    double left = q, right = q;
    while (left > q - reach && score(left - walk) >= flat) left -= walk;
    while (right < q + reach && score(right + walk) >= flat) right += walk;
    // So too a narrower flat top whose periods round to two widths: which
    // end the search met first is no evidence (rules 6 dots apart in a
    // 200-dpi scan hide a 72-point "L"'s every telling edge over 0.9 dot).
    if (right - left >= 1 || std::floor(left + 0.5) != std::floor(right + 0.5)) {
      q = (left + right) / 2;
      plateau = right - left;
    }
    CombTop(score, q, final, &topLeft, &topRight);
  } else {
    double error = step / 2;
    for (int k = k0;; k = std::min(n - 1, 2 * k)) {
      double alike = 0;
      const double lag = BestLag(p, k * q, std::max(1.0, 2 * k * error), from, to, &alike);
      // Rules and the left edge can hide all but a sliver of the copies a
      // long lag pairs: then the shorter lag stands.
      if (alike < 0.5 * final) break;
      q = lag / k, final = alike;
      span = k;
      error = 0.1 / k;
      if (k == n - 1) break;
    }
  }
  if (!(q > 0)) {
    out.reason = "its ink ends at or before x = 0";
    return out;
  }
  // Where rules stand so close that the masks leave few columns a partner
  // a copy on, the comb's best is whichever lag pairs a handful of samples
  // that happen to agree, and matches them perfectly.
  const Sums atPeriod = pooled ? CombSums(p, q, n, from, to) : Sums{};
  const bool few = n < kFewCopies;
  if (few ? atPeriod.pairs < kMinPairedShare * UnmaskedPairs(a, b, q, n)
          : pooled && PairedCopies(p, atPeriod.pairs, n, a, b) < kMinPairedCopies) {
    out.incomparable = true;
    if (few && ReadWholeDotLags(p, n, a, b, paper, lo, hi, &out)) return out;
    out.reason = "its copies cannot be compared: the rules leave fewer of its columns a partner a copy on than one copy shows";
    return out;
  }
  out.ok = true;
  out.period = q;
  out.uncertainty = std::max(few ? CombSpread(score, q, final) : p.edgeDots / span, plateau / 2);
  out.confidence = std::clamp(std::min(final, bestScore), 0.0, 1.0);
  // A plateau a dot or more wide leaves the spacing open by half of it.
  if (plateau > 0) out.confidence = std::min(out.confidence, 1 / plateau);
  if (out.inkEnd > n * q + 0.75 * q + slack || out.inkStart < -0.75 * q - slack) {
    out.ok = false;
    out.reason = "its ink does not match " + std::to_string(n) + " copies";
    return out;
  }
  // The comb weighs how alike the copies are where they overlap, not
  // whether each is there: ink past the row's end that joined its chain
  // (a neighbouring row's glyphs, a flatbed's shading), or a few specks,
  // can pass for copies at a period the row's glyphs do not repeat at.
  if (std::string misfit = CopiesMisfit(p, out.inkStart, out.inkEnd, q, n); !misfit.empty()) {
    out.ok = false;
    out.reason = misfit;
    return out;
  }
  // A row whose ink runs into columns that show nothing (past the scan's
  // edge, or under a mask wider than any gap between copies) may go on
  // there: its end, and with it the ink's extent that bounds the period,
  // is not seen.
  int shown = b + 1;
  while (shown < size && shown <= b + gapLimit && !p.valid[shown]) ++shown;
  if (shown >= size || shown > b + gapLimit) {
    out.ok = false;
    out.reason = "its ink runs on where the scan shows nothing, from " +
                 std::to_string(static_cast<int>(out.inkEnd)) + " dots: its end is not seen";
    return out;
  }
  WeighRival(trials, scores, &out);
  // A plateau's width is open already: its uncertainty is half of it.
  // With more than a dozen copies the lags pair copies at every phase of
  // the rules' pattern, and no lag a dot off hides all it mismatches.
  if (pooled && plateau == 0) {
    WeighBroadTop(topLeft, topRight, &out);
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
    WeighNeighbours(score, score(out.period), flat, few ? n - 1 : 1, &out);
    WeighAlignedMasks(n, p.edgeDots, &out);
  }
  return out;
}

double LoneColumnShare(const RowProfile& p, double fromX, double toX) {
  const int size = static_cast<int>(p.valid.size());
  const int from = std::max(0, static_cast<int>(std::floor(fromX)) + p.origin);
  const int to = std::min(size, static_cast<int>(std::ceil(toX)) + p.origin);
  int shown = 0, alone = 0;
  for (int i = from; i < to; ++i) {
    if (!p.valid[i]) continue;
    ++shown;
    alone += (i == 0 || !p.valid[i - 1]) && (i + 1 == size || !p.valid[i + 1]);
  }
  return shown ? static_cast<double>(alone) / shown : 0;
}

RowProfile FoldCopies(const RowProfile& p, double period, int copies, int length) {
  RowProfile out;
  out.ink.assign(length, 0.f);
  out.valid.assign(length, 0);
  for (int x = 0; x < length; ++x) {
    double sum = 0, v = 0;
    int count = 0;
    for (int k = 0; k < copies; ++k)
      if (InkAt(p, x + k * period, &v)) sum += v, ++count;
    if (count > 0) out.ink[x] = static_cast<float>(sum / count), out.valid[x] = 1;
  }
  return out;
}

RowProfile BridgeHoles(const RowProfile& p) {
  RowProfile out = p;
  const int n = static_cast<int>(p.ink.size());
  int last = -1;  // the latest valid sample
  for (int i = 0; i < n; ++i) {
    if (!p.valid[i]) continue;
    if (last >= 0 && i - last > 1)
      for (int j = last + 1; j < i; ++j) {
        const double t = double(j - last) / (i - last);
        out.ink[j] = static_cast<float>(p.ink[last] + t * (p.ink[i] - p.ink[last]));
        out.valid[j] = 1;
      }
    last = i;
  }
  return out;
}

namespace {

/// What placing the template at `shift` explains of the row: the ink it
/// accounts for less what it puts where the row shows none (the row's
/// squared error falls by this much), with `*match` the agreement of the
/// two over the samples both show.
double Explained(const RowProfile& tmpl, const RowProfile& row, double shift, double* match) {
  Sums sums;
  Accumulate(tmpl, row, shift, 0, static_cast<int>(tmpl.ink.size()), 0,
             static_cast<int>(row.ink.size()), &sums);
  *match = sums.Match(3);
  return 2 * sums.ab - sums.aa;
}

}  // namespace

bool LocateTemplate(const RowProfile& tmpl, const RowProfile& row, double* shift,
                    double* score) {
  const int nt = static_cast<int>(tmpl.ink.size());
  const double first = row.X(0) - tmpl.X(0), last = row.X(row.ink.size() - 1) - tmpl.X(nt - 1);
  // Where rules hide most of the mark, what shows of it agrees with the
  // template about as well as a speck does anywhere: the placement that
  // explains the most ink wins, and it must stand well clear of the next.
  // Steps of a quarter dot: where a rule leaves only a sliver of the
  // mark, no whole-dot placement lines up with it, and a sliver is all
  // the evidence there is.
  constexpr double kCoarseStep = 0.25;  // dots
  constexpr double kFineStep = 0.05;    // dots: as finely as a mark is placed
  // The ink explained is summed over the columns both show, which differ
  // from one placement to the next: one that lines the template up with
  // heavier ink, or with a column more, explains more while it fits worse
  // (a wide slanted mark, placed 5 dots late). Weighed by how well it
  // fits, the placement that both explains and fits is the mark's; the
  // next best elsewhere, as before, by the ink it explains alone, so that
  // the mark must still explain well more than any flank or speck does.
  double match = 0;
  auto weighed = [&](double s) { return Explained(tmpl, row, s, &match) * std::max(0.0, match); };
  auto plain = [&](double s) { return Explained(tmpl, row, s, &match); };
  std::vector<double> gain;
  double best = first, bestWeighed = 0;
  for (double s = std::ceil(first); s <= last; s += kCoarseStep) {
    gain.push_back(plain(s));
    if (const double w = gain.back() * std::max(0.0, match); w > bestWeighed) bestWeighed = w, best = s;
  }
  if (bestWeighed <= 0) return false;
  double runnerUp = 0, runnerUpAt = first;
  for (size_t i = 0; i < gain.size(); ++i) {
    const double s = std::ceil(first) + kCoarseStep * static_cast<double>(i);
    if (std::abs(s - best) > nt && gain[i] > runnerUp) runnerUp = gain[i], runnerUpAt = s;
  }
  // The best and the next are placed as finely, so that neither wins by
  // its finer placing alone: a rule's flank, left beside every rule, lines
  // up with a sliver of the mark as well as the mark's own sliver does.
  auto refine = [&](const auto& measure, double centre, double* at, double* most) {
    for (double s = centre - 1; s <= centre + 1 + 1e-9; s += kFineStep) {
      const double g = measure(s);
      if (g > *most) *most = g, *at = s;
    }
  };
  refine(weighed, best, &best, &bestWeighed);
  if (runnerUp > 0) refine(plain, runnerUpAt, &runnerUpAt, &runnerUp);
  const double bestGain = plain(best);
  runnerUp = std::min(runnerUp, bestGain);
  *shift = best;
  // 2ab / (aa + bb) is at most 1, but summed in floats an exact fit can
  // come out an ulp above it.
  *score = std::min(1.0, match * (1 - runnerUp / bestGain));
  return true;
}

static bool LocateEndMarkWith(const RowProfile& tmpl, const RowProfile& clear, const RowProfile& flanks,
                              double* shift, double* score) {
  auto locate = [&](const RowProfile& row, double* at, double* how) {
    bool inked = false;
    for (size_t i = 0; i < row.ink.size() && !inked; ++i) inked = row.valid[i] && row.ink[i] > 0;
    return inked && LocateTemplate(tmpl, row, at, how);
  };
  double clearAt = 0, clearScore = 0, flankAt = 0, flankScore = 0;
  const bool inFlanks = locate(flanks, &flankAt, &flankScore);
  if (locate(clear, &clearAt, &clearScore) && clearScore >= 0.5) {
    // The flanks' profile holds the clear columns too, so a mark found in
    // them is found there as well. Where a rule hides the mark, the clear
    // columns show only specks, and what the flanks show outweighs them.
    // Only a close match stands without the flanks.
    const bool confirmed = !inFlanks || std::abs(flankAt - clearAt) <= 1;
    if (!confirmed && clearScore < 0.9) return false;
    // Two placements of one mark (within its width of each other): where
    // a rule leaves the clear columns a few slivers of it, the placement
    // that lines up the most of them wins there, not the one that fits
    // them best, and the flanks, showing more of the mark, fit it closer.
    // The closer fit stands.
    const bool sameMark = inFlanks && std::abs(flankAt - clearAt) <= static_cast<double>(tmpl.ink.size());
    if (!confirmed && sameMark && flankScore > clearScore) {
      *shift = flankAt, *score = flankScore;
      return true;
    }
    *shift = clearAt, *score = clearScore;
    return true;
  }
  // The flanks are rougher than the columns clear of them: only where the
  // mark does not show clear of them.
  if (!inFlanks || flankScore < 0.5) return false;
  *shift = flankAt, *score = flankScore;
  return true;
}

bool LocateEndMark(const RowProfile& folded, const RowProfile& clear, const RowProfile& flanks,
                   double* shift, double* score) {
  return LocateEndMarkWith(BridgeHoles(folded), clear, flanks, shift, score);
}

void DecideWholeDots(PeriodReading* r) {
  if (!r->ok || !r->candidates.empty()) return;
  // A printer rounds a half up; where the period's bounds round alike, so
  // does every period between them.
  if (r->most > 0 && r->most >= r->least) {
    const int from = static_cast<int>(std::floor(r->least + 0.5)), to = static_cast<int>(std::floor(r->most + 0.5));
    if (from == to) {
      const double off = std::abs(r->period - std::round(r->period));
      r->confidence = std::min(r->confidence, std::max(0.0, 1 - kConfidenceLostPerDotOff * off));
      return;
    }
    // Bounds are all the row tells: every width they span is as likely.
    char text[200];
    if (ListWidths(from, to, &r->candidates)) {
      std::snprintf(text, sizeof text, "its width is %d to %d dots: its end places it only between %.2f and %.2f",
                    from, to, r->least, r->most);
    } else {
      r->ok = false;
      std::snprintf(text, sizeof text, "its end places its width only between %.2f and %.2f dots", r->least,
                    r->most);
    }
    r->reason = text;
    return;
  }
  const double below = std::floor(r->period);
  const double fromHalf = std::abs(r->period - (below + 0.5));
  if (fromHalf >= kUndecidedSpread * r->uncertainty) {
    const double off = 0.5 - fromHalf;  // from the whole dot it rounds to
    r->confidence = std::min(r->confidence, std::max(0.0, 1 - kConfidenceLostPerDotOff * off));
    return;
  }
  r->candidates = {static_cast<int>(below), static_cast<int>(below) + 1};
  char text[160];
  std::snprintf(text, sizeof text, "its width is %d or %d dots: it reads %.3f, give or take %.3f",
                r->candidates[0], r->candidates[1], r->period, r->uncertainty);
  r->reason = text;
}

}  // namespace glyfrule
