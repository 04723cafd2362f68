// The comb of a row of copies: the row against itself at the multiples of
// a trial period, searched over the periods its ink allows, and its peak
// placed to a small fraction of a dot.
#include "read/period_comb.h"

#include <algorithm>
#include <cmath>

#include "read/period.h"

namespace glyfrule {

namespace {

/// Copies' worth of samples (the samples one copy shows, on average)
/// under which the comb of a row of a dozen copies or fewer, at the
/// period found, says nothing: its lags together then match less than
/// one copy against another. Rules every 4 dots in a stretched 300-dpi
/// scan can leave a fifth of a copy's worth, and a comb of nine pairs
/// that agree by chance read a period 7 dots off at a confidence of 1.
/// The same rows scanned sharp pair one and a half copies' worth or more,
/// and blurred 600-dpi scans of rules 6 dots apart (72 points) two or
/// more.
constexpr double kMinPairedCopies = 1;

/// Copies up to which the comb pools every pair of copies (CombSums);
/// more are placed by their small multiples, then ever longer lags.
constexpr int kPooledCopies = 12;

/// Lags the search of a long row averages (its first copy against the
/// next ones): enough to pick the peak over noise, few enough that each
/// pairs most of the row.
constexpr int kShortLags = 8;

/// Dots the coarse search steps, shared over its short lags: no finer,
/// since where the masks of a row's rules line up with themselves (at
/// whole dots) the comb has narrow spikes, and a finer grid lands on them
/// instead of the copies' broad peak.
constexpr double kSearchStepDots = 0.5;

/// Dots the pooled peak is placed to about the coarse best, before a
/// parabola through its neighbours places it between.
constexpr double kFineStepDots = 0.01;

/// Dots either way a flat top is walked, and the walk's step: wider than
/// a rule's pattern hides an advance over, fine enough to find its ends
/// to a fiftieth.
constexpr double kFlatReachDots = 2;
constexpr double kFlatWalkDots = 0.02;

/// Width in dots from which a flat top is read from its middle, whatever
/// widths its ends round to.
constexpr double kWideFlatDots = 1;

/// Dots the lag search steps (BestLag) before a parabola places its peak.
constexpr double kLagStepDots = 0.1;

/// Share of the shorter lag's score a longer one must keep to stand:
/// rules and the left edge can hide all but a sliver of the copies a long
/// lag pairs.
constexpr double kLongLagKeeps = 0.5;

/// Dots a lag of k periods is sought either side of the last reading's k
/// multiple, over k: the error a period placed at the shorter lag keeps.
constexpr double kLagErrorDots = 0.1;

/// Correlation of a row with itself over its samples [from, to).
double Correlate(const RowProfile& a, const RowProfile& b, double shift, int from, int to,
                 int minPairs) {
  Sums s;
  Accumulate(a, b, shift, from, to, from, to, &s);
  return s.Value(minPairs);
}

double Comb(const RowProfile& p, double q, int copies, int from, int to) {
  return CombSums(p, q, copies, from, to).Value(kMinCombPairs);
}

/// The lag near `centre` (within +-`reach`) where the row best matches
/// itself, to 1/40 dot.
double BestLag(const RowProfile& p, double centre, double reach, int from, int to,
               double* score) {
  double best = centre, bestScore = -1;
  const double step = kLagStepDots;
  for (double d = centre - reach; d <= centre + reach + 1e-9; d += step) {
    const double c = Correlate(p, p, d, from, to, kMinCombPairs);
    if (c > bestScore) bestScore = c, best = d;
  }
  // A parabola through the best and its neighbours places the peak.
  const double l = Correlate(p, p, best - step, from, to, kMinCombPairs);
  const double r = Correlate(p, p, best + step, from, to, kMinCombPairs);
  const double den = l - 2 * bestScore + r;
  if (den < 0) best += std::clamp(0.5 * (l - r) / den, -0.5, 0.5) * step;
  *score = bestScore;
  return best;
}

/// Pooled: the best period about the coarse one, from the middle of a
/// flat top where the comb has one.
CombPeak PlacePooledPeak(const CombSearch& s) {
  const CombScore& score = s.score;
  CombPeak peak{s.best, s.bestScore, 0, static_cast<double>(score.copies - 1)};
  double& q = peak.q;
  double& final = peak.final;
  const double fine = kFineStepDots;
  for (double c = s.best - s.step; c <= s.best + s.step + 1e-9; c += fine) {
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
  const double flat = final - kCombFlat;
  const double reach = kFlatReachDots, walk = kFlatWalkDots;
  double left = q, right = q;
  while (left > q - reach && score(left - walk) >= flat) left -= walk;
  while (right < q + reach && score(right + walk) >= flat) right += walk;
  // So too a narrower flat top whose periods round to two widths: which
  // end the search met first is no evidence (rules 6 dots apart in a
  // 200-dpi scan hide a 72-point "L"'s every telling edge over 0.9 dot).
  if (right - left >= kWideFlatDots || std::floor(left + 0.5) != std::floor(right + 0.5)) {
    q = (left + right) / 2;
    peak.plateau = right - left;
  }
  return peak;
}

/// Many copies: ever longer lags, doubling to the first copy against the
/// last, while each matches well enough to stand.
CombPeak PlaceLaggedPeak(const CombSearch& s) {
  const CombScore& score = s.score;
  const int n = score.copies;
  CombPeak peak{s.best, s.bestScore, 0, static_cast<double>(score.shortLags)};
  double error = s.step / 2;
  for (int k = score.shortLags;; k = std::min(n - 1, 2 * k)) {
    double alike = 0;
    const double lag = BestLag(*score.p, k * peak.q, std::max(1.0, 2 * k * error), score.from, score.to, &alike);
    if (alike < kLongLagKeeps * peak.final) break;
    peak.q = lag / k, peak.final = alike;
    peak.span = k;
    error = kLagErrorDots / k;
    if (k == n - 1) break;
  }
  return peak;
}

}  // namespace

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

/// Where rules hide much of the row, single lags see too few pairs. A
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

double PairedCopies(const RowProfile& p, int pairs, int copies, int inkFrom, int inkTo) {
  int shown = 0;
  for (int i = inkFrom; i <= inkTo; ++i) shown += p.valid[i];
  return shown > 0 ? static_cast<double>(pairs) * copies / shown : 0;
}

double UnmaskedPairs(int a, int b, double q, int copies) {
  double pairs = 0;
  for (int k = 1; k < copies; ++k) pairs += std::max(0.0, (b - a + 1) - k * q);
  return std::max(pairs, double(b - a + 1) / copies);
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

double CombScore::operator()(double q) const {
  if (pooled) return Comb(*p, q, copies, from, to);
  double sum = 0;
  for (int k = 1; k <= shortLags; ++k) sum += Correlate(*p, *p, k * q, from, to, kMinCombPairs);
  return sum / shortLags;
}

CombSearch SearchComb(const RowProfile& p, int copies, int a, int b) {
  const int n = copies, size = static_cast<int>(p.ink.size());
  const double extent = p.X(b + 1) - p.X(a);
  CombSearch s;
  // n copies at period q span (n - 1) q plus one glyph's ink.
  s.lo = std::max(1.0, (extent - kExtentSlackDots) / (n + kOverhangPeriods));
  s.hi = (extent + kExtentSlackDots) / (n - 1);
  // Few copies: the comb over all of them, pooled, places the period.
  // Many: the small multiples pick the peak and ever longer lags, up to
  // first copy against last, fix it.
  s.score.p = &p;
  s.score.copies = n;
  s.score.from = std::max(0, a - kInkBlurSamples), s.score.to = std::min(size, b + 1 + kInkBlurSamples);
  s.score.pooled = n <= kPooledCopies;
  s.score.shortLags = std::min(n - 1, kShortLags);
  s.step = kSearchStepDots / s.score.shortLags;
  s.best = s.lo;
  for (double q = s.lo; q <= s.hi; q += s.step) {
    const double v = s.score(q);
    if (v > s.bestScore) s.bestScore = v, s.best = q;
    s.worstScore = std::min(s.worstScore, v);
    s.trials.push_back(q), s.scores.push_back(v);
  }
  return s;
}

CombPeak PlacePeak(const CombSearch& search) {
  return search.score.pooled ? PlacePooledPeak(search) : PlaceLaggedPeak(search);
}

bool PairsTooFew(const RowProfile& p, const Sums& atPeriod, int copies, int a, int b, double q, bool pooled) {
  // Where rules stand so close that the masks leave few columns a partner
  // a copy on, the comb's best is whichever lag pairs a handful of samples
  // that happen to agree, and matches them perfectly.
  if (copies < kFewCopies) return atPeriod.pairs < kMinPairedShare * UnmaskedPairs(a, b, q, copies);
  return pooled && PairedCopies(p, atPeriod.pairs, copies, a, b) < kMinPairedCopies;
}

double CombSpread(const CombScore& score, double q, double best) {
  const double fall = best - std::max(score(q - 1), score(q + 1));
  if (!(fall > 0)) return 0.5;
  return std::max(kSampleSlipDots, std::sqrt(std::max(0.0, 1 - best) / fall));
}

}  // namespace glyfrule
