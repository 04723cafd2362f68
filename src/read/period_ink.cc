// The row's ink as a chain of runs: the first and last ink of its copies,
// parted by paper, with specks, dust and faint ink past the row's end left
// out.
#include "read/period_ink.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace glyfrule {

namespace {

/// Darkest column, in ink per column and per dot of the font's size,
/// under which a row is blank: even the thinnest stroke of a glyph
/// outweighs what rules and noise leave in a column.
constexpr double kBlankPeak = 0.6;
constexpr double kBlankPeakPerPointDot = 0.03;

/// Paper: under a share of the row's darkest column, between a least and
/// a most ink per column. Well above what a rule's blurred flank leaves
/// beside its mask.
constexpr float kPaperShare = 0.3f, kPaperLeast = 0.5f, kPaperMost = 1.0f;

/// A run of the glyph's ink: a tenth of its darkest column, which the
/// blur of an edge and the specks of noise stay under.
constexpr float kRunFloorShare = 0.1f;

/// The widest gap between copies, in ems of the font's size: no glyph
/// leaves most of an em blank. Where the rules stand more than
/// kWideRulesEm apart, a copy hidden under a heavy rule may widen a gap
/// up to the next rule's blurred flank (kGapRuleShare of their spacing),
/// up to kHiddenGapEm; never under kMinGapDots dots.
constexpr double kGapEm = 0.9, kWideRulesEm = 0.5, kHiddenGapEm = 1.2, kGapRuleShare = 0.9;
constexpr int kMinGapDots = 12;

/// A speck: a run of no more than kSpeckColumns columns under kSpeckShare
/// of the row's darkest. A one-column run at kStemShare or more is a
/// hairline stem of small type, dark as the row.
constexpr int kSpeckColumns = 2;
constexpr float kSpeckShare = 0.25f, kStemShare = 0.5f;

/// Share of the peak of a row's typical run of ink (the median of its
/// runs) below which runs that trail the row are taken for ink past its
/// end, not for its last copy: one row's copies are inked alike, and what
/// neighbouring rows or a flatbed's shading leave there is a fraction as
/// dark.
constexpr float kFaintRunShare = 0.3f;

/// A run of ink above the floor, and the gap before it.
struct Run {
  int start = -1, length = 0;
  float peak = 0;
  int gap = 0, paperGap = 0;  ///< the gap before it, and that gap's paper alone
};

/// Whether `run`, which ended at sample `last` before sample `i`, is a
/// copy's ink rather than a speck, the widest copy's run so far
/// `widest` columns, the row's darkest column `peak`.
bool IsCopyRun(const RowProfile& p, const Run& run, int last, int i, int widest, float peak) {
  const bool speck = run.length <= kSpeckColumns && run.peak < kSpeckShare * peak;
  // One column beside a rule is what the rule leaves of a copy, when
  // the rest of a copy as wide as the others fits under the rule.
  int hiding = i - last - 1;
  for (int j = run.start - 1; j >= 0 && !p.valid[j]; --j) hiding = std::max(hiding, run.start - j);
  const bool clipped = run.length == 1 && hiding > 0 && hiding + 1 >= widest;
  const bool stem = run.length == 1 && run.peak >= kStemShare * peak;
  return (run.length >= 2 || clipped || stem) && !speck;
}

/// The chain's runs (last column, peak), walked from the left, `c`'s
/// levels set; sets `c->a`, `c->b` and `c->widestGap`. Rules neither join
/// nor part runs. The chain ends at a gap of more paper than
/// `c->gapLimit`, or, where a rule interrupts it and a whole run follows,
/// twice that and the speck of a hidden copy.
std::vector<std::pair<int, float>> WalkChain(const RowProfile& p, InkChain* c) {
  const int size = static_cast<int>(p.ink.size());
  // A narrow glyph can lie wholly under a rule: a gap that a rule
  // interrupts may hold one hidden copy, so two gaps and the speck of it
  // that shows.
  const int hiddenGapLimit = 2 * c->gapLimit + 2;
  int a = -1, b = -1, last = -1, gap = 0, paperGap = 0, widest = 0, chainGap = 0;
  Run run;
  std::vector<std::pair<int, float>> chain;
  for (int i = 0; i <= size; ++i) {
    if (i < size && !p.valid[i]) continue;
    if (i < size && p.ink[i] > c->floor) {
      if (run.length++ == 0) run.peak = 0, run.gap = gap, run.paperGap = paperGap, run.start = i;
      run.peak = std::max(run.peak, p.ink[i]);
      last = i;
      continue;
    }
    if (run.length > 0 && IsCopyRun(p, run, last, i, widest, c->peak)) {
      bool masked = false;  // does a rule interrupt the gap before this run?
      for (int j = b + 1; a >= 0 && j < run.start && !masked; ++j) masked = !p.valid[j];
      // Past a hidden copy comes a whole one, not the two flanks of a rule.
      const bool whole = 2 * (last - run.start + 1) >= widest;
      if (a < 0) a = run.start, b = last;
      else if (run.paperGap <= c->gapLimit || (masked && whole && run.paperGap <= hiddenGapLimit))
        b = last, chainGap = std::max(chainGap, run.gap);
      else break;
      chain.emplace_back(last, run.peak);
      gap = paperGap = 0;
      widest = std::max(widest, run.length);
    } else {
      gap += run.length, paperGap += run.length;
    }
    run.length = 0;
    // What parts the chain is paper. Ink under the floor but above paper
    // between runs is a hairline of the glyph that a heavy stem outweighs
    // tenfold (the bar of a "+" beside its stem, thinned): it joins the
    // runs, though it is no run itself, and the gap between them (the
    // row's widest, to tell its own end from a cut) still spans it.
    if (a >= 0) ++gap, paperGap += !(i < size && p.ink[i] > c->paper);
  }
  c->a = a, c->b = b, c->widestGap = chainGap;
  return chain;
}

}  // namespace

InkChain FindInkChain(const RowProfile& p, int copies, int pointDots) {
  InkChain c;
  const int size = static_cast<int>(p.ink.size());
  for (int i = 0; i < size; ++i)
    if (p.valid[i]) c.peak = std::max(c.peak, p.ink[i]);
  if (c.peak < std::max(kBlankPeak, kBlankPeakPerPointDot * pointDots)) return c;
  c.paper = std::max(kPaperLeast, std::min(kPaperMost, kPaperShare * c.peak));
  c.floor = std::max(c.paper, kRunFloorShare * c.peak);
  const int n = copies;
  const double spread = n >= kWideRulesEm * pointDots ? std::min(kHiddenGapEm * pointDots, kGapRuleShare * n)
                                                      : kGapEm * pointDots;
  c.gapLimit = std::max(kMinGapDots, static_cast<int>(spread));
  std::vector<std::pair<int, float>> chain = WalkChain(p, &c);
  if (c.a < 0) return c;
  // The copies of one row are inked alike, so the runs of its last copy
  // are as dark as the others'. Faint runs that trail the chain are ink
  // past the row's end: a neighbouring row's glyphs reaching into the
  // band, or a flatbed's shading.
  std::vector<float> peaks;
  for (const auto& r : chain) peaks.push_back(r.second);
  std::nth_element(peaks.begin(), peaks.begin() + peaks.size() / 2, peaks.end());
  const float typical = peaks[peaks.size() / 2];
  while (chain.size() > 1 && chain.back().second < kFaintRunShare * typical) chain.pop_back();
  c.b = chain.back().first;
  return c;
}

}  // namespace glyfrule
