// Rows of fewer than kFewCopies copies whose comb cannot compare them,
// read at whole-dot lags: each lag's match, the best that counts, and the
// lags the rules leave no way to tell from it.
#include "read/period_lags.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "read/period_comb.h"
#include "read/period_fit.h"
#include "read/period_rivals.h"
#include "read/whole_dots.h"

namespace glyfrule {

namespace {

/// Share of its ink the best lag must match for the row to be read.
constexpr double kMinLagMatch = 0.5;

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

/// The match (Sums::Match) of every whole lag from `first` to `last`, or
/// kUncompared where it pairs under kMinPairedShare of what it would
/// unmasked; `best` is the lag that matches most, -1 where none counts.
struct LagMatches {
  static constexpr double kUncompared = -1;
  int first = 0, last = 0, best = -1;
  std::vector<double> match;
  double At(int w) const { return match[w - first]; }
};

LagMatches MatchWholeLags(const RowProfile& p, int copies, int a, int b, float paper, int first, int last) {
  const int size = static_cast<int>(p.ink.size());
  const int from = std::max(0, a - kInkBlurSamples), to = std::min(size, b + 1 + kInkBlurSamples);
  LagMatches m{first, last, -1, std::vector<double>(last - first + 1, LagMatches::kUncompared)};
  for (int w = first; w <= last; ++w) {
    const Sums s = WholeLagSums(p, w, copies, from, to, paper);
    if (s.pairs < kMinPairedShare * UnmaskedPairs(a, b, w, copies)) continue;
    // Copies are inked alike: how much ink they match, not only its shape
    // (a sliver matches any other in shape), over as many pairs as the
    // comb asks for.
    m.match[w - first] = s.Match(kMinCombPairs);
    if (m.best < 0 || m.match[w - first] > m.match[m.best - first]) m.best = w;
  }
  return m;
}

/// The lags left open about the best of `m`, from `*lowest` to
/// `*highest`, and the least margin by which the best beats any lag that
/// can be compared. Out from the best either way, every lag is left open
/// until one that can be compared and that the best beats by
/// kRivalUndecidedMargin; past that, lags that match within it are
/// rivals all the same.
double OpenLags(const LagMatches& m, int* lowest, int* highest) {
  const double top = m.At(m.best);
  *lowest = *highest = m.best;
  double margin = 1;
  auto beaten = [&](int w) {
    const double v = m.At(w);
    const double beats = v >= 1 ? 0 : std::clamp((top - v) / (1 - v), 0.0, 1.0);
    margin = std::min(margin, beats);
    return beats >= kRivalUndecidedMargin;
  };
  for (int dir : {-1, 1}) {
    bool walled = false;
    for (int w = m.best + dir; w >= m.first && w <= m.last; w += dir) {
      if (m.At(w) == LagMatches::kUncompared) {
        if (!walled) (dir < 0 ? *lowest : *highest) = w;
        continue;
      }
      if (beaten(w)) walled = true;
      else (dir < 0 ? *lowest : *highest) = w;
    }
  }
  return margin;
}

}  // namespace

bool ReadWholeDotLags(const RowProfile& p, int copies, int a, int b, float paper, double lo, double hi,
                      PeriodReading* r) {
  const int first = std::max(1, static_cast<int>(std::ceil(lo))), last = static_cast<int>(std::floor(hi));
  if (last < first) return false;
  const LagMatches m = MatchWholeLags(p, copies, a, b, paper, first, last);
  if (m.best < 0 || m.At(m.best) < kMinLagMatch) return false;
  const int best = m.best;
  if (!CopiesMisfit(p, p.X(a), p.X(b + 1), best, copies).empty()) return false;
  int lowest = best, highest = best;
  const double margin = OpenLags(m, &lowest, &highest);
  r->incomparable = false;
  r->period = best;
  r->uncertainty = kSampleSlipDots;
  r->confidence = std::clamp(std::min(m.At(best), margin), 0.0, 1.0);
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

}  // namespace glyfrule
