// The comb: a row of copies compared with itself at every multiple of a
// trial period. Its sums, the search for its peak, and how finely that
// peak places the period.
#ifndef GLYFRULE_READ_PERIOD_COMB_H_
#define GLYFRULE_READ_PERIOD_COMB_H_

#include <cmath>
#include <vector>

#include "read/row_sampler.h"

namespace glyfrule {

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

/// Pairs a comb or a lag must compare to say anything: fewer are a
/// sliver that matches by chance, and score 0.
inline constexpr int kMinCombPairs = 8;

/// Dots a sample may stand off where the copies' spacing puts it, on a
/// page registered as well as a clean one is (a residual of a few
/// hundredths of a dot): what a copy a dot off that shows no mismatch
/// still leaves unmatched, so it matches as well as the best.
inline constexpr double kSampleSlipDots = 0.05;

/// Share left unmatched under which copies match at a period as well as
/// they can: the rounding of the sums, not a mismatch (the comb is flat
/// to a millionth where the copies' telling edges all lie under rules).
inline constexpr double kCombFlat = 1e-6;

/// Share of the columns a row's profile shows within its ink that stand
/// alone, between two it hides, at which a row whose copies the comb
/// cannot match is said to show too little to compare them by, rather
/// than to be unlike. A profile is read between neighbouring columns
/// (InkAt), so a lone column pairs with nothing: where rules stand so
/// close that a scan's blur leaves one column between two masks (rules 4
/// dots apart), the comb compares the copies by the few columns that
/// have a neighbour, or by none. Under half, the pairs hold most of what
/// the rules leave clear.
inline constexpr double kLoneColumnShare = 0.5;

/// Share of the pairs a row of fewer than kFewCopies copies would compare
/// with no rule standing that its comb must still compare at its period:
/// rules 3 dots apart, a scan's blur on their flanks, leave a third of
/// the columns or more, each compared with the column a period on that
/// is clear as often, so a tenth or more of the pairs; a comb of fewer
/// compares slivers of edges that agree by chance.
inline constexpr double kMinPairedShare = 0.08;

/// Samples either side of a row's ink that its comb compares: the blur
/// of the ink's first and last edges.
inline constexpr int kInkBlurSamples = 2;

/// Dots the ink's extent may differ from what `copies` copies span,
/// (copies - 1) periods plus one glyph's ink: each end is found to about
/// a dot, and a stray column either side moves it by as much again.
inline constexpr double kExtentSlackDots = 4;

/// Periods a glyph's ink may reach past its own cell: one glyph's ink is
/// more than nothing and, its bearings overhanging, under two periods,
/// so the ink of n copies spans from n - 1 periods to n + 0.75.
inline constexpr double kOverhangPeriods = 0.75;

/// Score under which the comb's best says the copies do not repeat alike.
inline constexpr double kMinCombScore = 0.5;

/// Swing of the comb over the search under which it shows no period: the
/// copies run together into a bar.
inline constexpr double kFlatCombSwing = 0.02;

/// Adds to `*sums` the correlation of `a`'s samples [from, to) with `b`'s
/// samples [bFrom, bTo) read `shift` dots further on, linear between b's
/// samples, over the pairs where both are valid. Cannot fail.
void Accumulate(const RowProfile& a, const RowProfile& b, double shift, int from, int to,
                int bFrom, int bTo, Sums* sums);

/// Sums of the comb of `copies` copies `q` dots apart over the samples
/// [from, to): every lag k q (k < copies), lag k weighed sqrt(k).
Sums CombSums(const RowProfile& p, double q, int copies, int from, int to);

/// How many copies' worth of samples a comb of `copies` copies that
/// compares `pairs` pairs (CombSums) compares: those pairs over the
/// samples one copy of `p` shows, on average, of the ink in samples
/// [inkFrom, inkTo]. 0 where the ink shows nothing.
double PairedCopies(const RowProfile& p, int pairs, int copies, int inkFrom, int inkTo);

/// Pairs the lags of a comb of `copies` copies `q` dots apart would
/// compare over the ink in samples [a, b] if no rule hid any: for each
/// lag k, the columns of the ink that have a partner k periods on. No
/// fewer than one copy's share of the ink's columns: a lag that pairs a
/// sliver at the row's ends (a period near the whole extent) says
/// nothing of the copies, however well the sliver matches.
double UnmaskedPairs(int a, int b, double q, int copies);

/// Share (0..1) of the columns `p` shows within [fromX, toX) dots that
/// stand alone, between two columns it hides (or its ends). 0 where it
/// shows none there.
double LoneColumnShare(const RowProfile& p, double fromX, double toX);

/// How the period search scores a trial period `q` of a row of `copies`
/// copies over its samples [from, to): pooled (a dozen copies or fewer),
/// the comb of every pair of copies; else the mean correlation at the
/// first `shortLags` multiples of q. 0..1, higher where the copies match.
struct CombScore {
  const RowProfile* p = nullptr;
  int copies = 0;
  int from = 0, to = 0;
  bool pooled = false;
  int shortLags = 0;
  double operator()(double q) const;
};

/// The coarse search for the period of a row of copies: every trial from
/// `lo` to `hi` dots in steps of `step`, its scores, and the best.
struct CombSearch {
  CombScore score;
  double lo = 0, hi = 0, step = 0;  ///< dots
  std::vector<double> trials, scores;
  double best = 0, bestScore = -1, worstScore = 2;
};

/// Searches the comb of row `p`, `copies` copies (>= 2) whose ink lies
/// in samples [a, b], over the periods the ink's extent allows. Cannot
/// fail; a row whose copies do not repeat scores low everywhere.
CombSearch SearchComb(const RowProfile& p, int copies, int a, int b);

/// The comb's peak placed finely: the period `q`, its score `final`, the
/// width of a flat top it was read from the middle of (`plateau`, 0 where
/// none), and over how many periods the copies it rests on lie (`span`).
struct CombPeak {
  double q = 0, final = 0, plateau = 0, span = 0;
};

/// Places the peak of `search` to a small fraction
/// of a dot: pooled, finely about the coarse best and from the middle of
/// a flat top; else by ever longer lags, to the first copy against the
/// last, while they match. Its `q` may be 0 or less where the ink lies
/// at or before x = 0.
CombPeak PlacePeak(const CombSearch& search);

/// Whether the comb at `peak` compares too few of the copies' columns to
/// say anything (kMinPairedShare of the unmasked pairs for fewer than
/// kFewCopies copies, kMinPairedCopies copies' worth for more, pooled),
/// for ink in samples [a, b]; `atPeriod` is the comb's sums there.
bool PairsTooFew(const RowProfile& p, const Sums& atPeriod, int copies, int a, int b, double q, bool pooled);

/// How far off the period `q` of a comb scored `best` there may be, from
/// the comb's own fall a dot either side: where it falls by L over a dot,
/// a period u off loses about L u^2 (a peak's tip is round where blur
/// softens the edges), and noise that leaves 1 - best unmatched at the
/// peak moves it by as much as that loss: u = sqrt((1 - best) / L). The
/// nearer side sets L. No less than kSampleSlipDots, how well the page's
/// registration places a sample. Where the comb does not fall, half a
/// dot: the width is then open to both whole dots beside the period.
double CombSpread(const CombScore& score, double q, double best);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_PERIOD_COMB_H_
