// Folding a row's copies into one glyph's profile (FoldCopies, with the
// holes the rules left bridged) and placing such a template in a row that
// holds it once (LocateTemplate, LocateEndMark).
#include "read/copy_fold.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "read/period_comb.h"

namespace glyfrule {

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

/// Pairs a placement must compare for its agreement to count: a mark
/// may show as a sliver of a few columns beside a rule.
constexpr int kMinMarkPairs = 3;

/// Score (0..1) a placement of the end mark must reach to stand.
constexpr double kMinMarkScore = 0.5;

/// Score from which a placement clear of the rules stands without the
/// flanks' confirming it: a speck matches a mark only roughly.
constexpr double kSureClearScore = 0.9;

/// Dots within which the flanks' placement confirms the clear one.
constexpr double kMarkAgreeDots = 1;

/// What placing the template at `shift` explains of the row: the ink it
/// accounts for less what it puts where the row shows none (the row's
/// squared error falls by this much), with `*match` the agreement of the
/// two over the samples both show.
double Explained(const RowProfile& tmpl, const RowProfile& row, double shift, double* match) {
  Sums sums;
  Accumulate(tmpl, row, shift, 0, static_cast<int>(tmpl.ink.size()), 0,
             static_cast<int>(row.ink.size()), &sums);
  *match = sums.Match(kMinMarkPairs);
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

namespace {

bool LocateEndMarkWith(const RowProfile& tmpl, const RowProfile& clear, const RowProfile& flanks,
                              double* shift, double* score) {
  auto locate = [&](const RowProfile& row, double* at, double* how) {
    bool inked = false;
    for (size_t i = 0; i < row.ink.size() && !inked; ++i) inked = row.valid[i] && row.ink[i] > 0;
    return inked && LocateTemplate(tmpl, row, at, how);
  };
  double clearAt = 0, clearScore = 0, flankAt = 0, flankScore = 0;
  const bool inFlanks = locate(flanks, &flankAt, &flankScore);
  if (locate(clear, &clearAt, &clearScore) && clearScore >= kMinMarkScore) {
    // The flanks' profile holds the clear columns too, so a mark found in
    // them is found there as well. Where a rule hides the mark, the clear
    // columns show only specks, and what the flanks show outweighs them.
    // Only a close match stands without the flanks.
    const bool confirmed = !inFlanks || std::abs(flankAt - clearAt) <= kMarkAgreeDots;
    if (!confirmed && clearScore < kSureClearScore) return false;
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
  if (!inFlanks || flankScore < kMinMarkScore) return false;
  *shift = flankAt, *score = flankScore;
  return true;
}

}  // namespace

bool LocateEndMark(const RowProfile& folded, const RowProfile& clear, const RowProfile& flanks,
                   double* shift, double* score) {
  return LocateEndMarkWith(BridgeHoles(folded), clear, flanks, shift, score);
}

}  // namespace glyfrule
