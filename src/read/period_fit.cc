// Whether copies at a period fit the row's ink. The comb weighs how alike
// the copies are where they overlap, not whether each is there: ink past
// the row's end, or a few specks, can pass for copies.
#include "read/period_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "read/period.h"
#include "read/period_comb.h"

namespace glyfrule {

namespace {

/// Share of the ink the mean of a row's copies puts in a copy's visible
/// columns that its last copies must carry, pooled, unless a copy before
/// them carries as little. Rules hide the same columns of a
/// copy and of the mean alike, and a scan's shading or thinning changes
/// the ink along one row by far less; ink past the row's end that passed
/// for copies (a neighbouring row's glyphs reaching into the band, a
/// flatbed's shading, specks) carries a fraction of it.
constexpr double kWeakestCopyShare = 0.5;

/// Copies the weak tail must hold: in small type one copy is a few
/// pixels, and noise, resampling or a rule's flank thin a single one by
/// half, where ink past the row's end thins every copy that lies there.
constexpr int kWeakTailCopies = 2;

/// Share of the mean copy's ink that must lie in a copy's visible columns
/// for that copy to be judged: a narrow glyph can lie nearly all under a
/// rule, and what shows of it says little.
constexpr double kCopySeenShare = 0.25;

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

/// One window a copy long (`length` whole dots) for each copy `q` dots
/// apart in row `p`, copy k's from `base` + k q.
struct CopyWindows {
  const RowProfile* p = nullptr;
  double base = 0, q = 0;
  int length = 0;

  /// Copy k's sample x, or -1 where a rule or the profile's end hides it.
  double Sample(int k, int x) const {
    double v = 0;
    return InkAt(*p, base + x + k * q, &v) ? v : -1;
  }
  /// The mean of `n` copies, column by column, over the copies that show
  /// each column (0 where none does).
  std::vector<double> Fold(int n) const {
    std::vector<double> fold(length);
    for (int x = 0; x < length; ++x) {
      int count = 0;
      fold[x] = 0;
      for (int k = 0; k < n; ++k)
        if (const double v = Sample(k, x); v >= 0) fold[x] += v, ++count;
      if (count > 0) fold[x] /= count;
    }
    return fold;
  }
};

/// Why the last copies of `n` in `w`, whose mean is `fold` and carries
/// `whole` ink, are too weak to be copies: from the last copy back, the
/// copies so far pooled carry under kWeakestCopyShare of what the mean
/// puts in their visible columns, and less than any copy before them.
/// Ink past the row's end leaves the copies from some k on all weak,
/// where a copy that noise or dropout thins stands among others as thin
/// (small type, where a copy is a few pixels). Empty where none are.
std::string WeakTail(const CopyWindows& w, const std::vector<double>& fold, double whole, int n) {
  std::vector<double> share(n, -1);  // each judged copy's carried / expected
  for (int k = 0; k < n; ++k) {
    double carried = 0, expected = 0;
    for (int x = 0; x < w.length; ++x)
      if (const double v = w.Sample(k, x); v >= 0) carried += v, expected += fold[x];
    if (expected >= kCopySeenShare * whole) share[k] = carried / expected;
  }
  double carried = 0, expected = 0;
  for (int k = n - 1; k > 0; --k) {
    for (int x = 0; x < w.length; ++x)
      if (const double v = w.Sample(k, x); v >= 0) carried += v, expected += fold[x];
    if (n - k < kWeakTailCopies) continue;
    if (expected < kCopySeenShare * whole || carried >= kWeakestCopyShare * expected) continue;
    double weakestBefore = 2;
    for (int j = 0; j < k; ++j)
      if (share[j] >= 0) weakestBefore = std::min(weakestBefore, share[j]);
    if (carried >= weakestBefore * expected) continue;
    char text[160];
    std::snprintf(text, sizeof text,
                  "its last %d of %d copies %.2f dots apart carry %.0f %% of the ink the others put there",
                  n - k, n, w.q, 100 * carried / expected);
    return text;
  }
  return {};
}

}  // namespace

std::string LastCopyPastInk(const RowProfile& p, double inkStart, double inkEnd, double q, int n) {
  const double first = FirstCopyInk(p, inkStart, q), last = first + (n - 1) * q;
  if (last + 1 <= inkEnd + kCopyEndSlack) return {};
  // A rule may hide it, within the row; past the profile's end nothing
  // does. So too each copy before it that would begin past the ink: one
  // that would begin on columns that show paper is not there, however
  // many past it lie hidden (past the scan's edge).
  const double profileEnd = p.X(static_cast<double>(p.ink.size()));
  auto hidden = [&](double start) {
    for (double x = start - kCopyEndSlack; x <= start + kCopyEndSlack && start + 1 <= profileEnd; x += 1)
      if (Hidden(p, x)) return true;
    return false;
  };
  bool allHidden = true;
  for (int k = n - 1; k >= 0 && allHidden; --k) {
    const double start = first + k * q;
    if (start + 1 <= inkEnd + kCopyEndSlack) break;
    allHidden = hidden(start);
  }
  if (allHidden) return {};
  char text[160];
  std::snprintf(text, sizeof text, "its ink ends at %.0f dots, before the last of %d copies %.2f dots apart",
                inkEnd, n, q);
  return text;
}

std::string CopiesMisfit(const RowProfile& p, double inkStart, double inkEnd, double q, int n) {
  if (std::string past = LastCopyPastInk(p, inkStart, inkEnd, q, n); !past.empty()) return past;
  const double firstInk = FirstCopyInk(p, inkStart, q);
  CopyWindows w{&p, std::floor(firstInk), q, std::max(1, static_cast<int>(std::floor(q)))};
  // Each window must hold one copy whole, not the end of one and the start
  // of the next: where a rule hides the first copy's start, its first ink
  // that shows is mid-glyph. The windows end where the copies leave the
  // least ink, between them.
  std::vector<double> fold = w.Fold(n);
  const int gap = static_cast<int>(std::min_element(fold.begin(), fold.end()) - fold.begin());
  if (gap > 0) {
    w.base += gap - q;
    fold = w.Fold(n);
  }
  double whole = 0;
  for (double v : fold) whole += v;
  if (whole <= 0) return {};
  return WeakTail(w, fold, whole, n);
}

std::string InkMisfit(const RowProfile& p, int b, int gapLimit, double inkStart, double inkEnd, double q, int n) {
  if (inkEnd > n * q + kOverhangPeriods * q + kExtentSlackDots || inkStart < -kOverhangPeriods * q - kExtentSlackDots)
    return "its ink does not match " + std::to_string(n) + " copies";
  // Ink past the row's end that joined its chain (a neighbouring row's
  // glyphs, a flatbed's shading), or a few specks, can pass for copies at
  // a period the row's glyphs do not repeat at.
  if (std::string misfit = CopiesMisfit(p, inkStart, inkEnd, q, n); !misfit.empty()) return misfit;
  // A row whose ink runs into columns that show nothing (past the scan's
  // edge, or under a mask wider than any gap between copies) may go on
  // there: its end, and with it the ink's extent that bounds the period,
  // is not seen.
  const int size = static_cast<int>(p.ink.size());
  int shown = b + 1;
  while (shown < size && shown <= b + gapLimit && !p.valid[shown]) ++shown;
  if (shown >= size || shown > b + gapLimit)
    return "its ink runs on where the scan shows nothing, from " + std::to_string(static_cast<int>(inkEnd)) +
           " dots: its end is not seen";
  return {};
}

}  // namespace glyfrule
