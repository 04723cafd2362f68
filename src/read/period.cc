// The period stage: reads the spacing of a row's copies from its column
// profile, as the named sequence of its steps (ink, comb, bar, peak, fit,
// rivals), each in a file of its own.
#include "read/period.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "read/period_bar.h"
#include "read/period_comb.h"
#include "read/period_fit.h"
#include "read/period_ink.h"
#include "read/period_lags.h"
#include "read/period_rivals.h"

namespace glyfrule {

std::string CoarseScanNote(double edgeDots) {
  if (!(edgeDots > kEdgePlacedDots)) return {};
  const double pixelsPerDot = 0.5 / edgeDots;
  char text[120];
  std::snprintf(text, sizeof text, " (scanned at about %.0f dpi, a pixel %.1f dots: 300 dpi or more may decide it)",
                10.0 * std::lround(30 * pixelsPerDot), 1 / pixelsPerDot);
  return text;
}

namespace {

/// Reads `*out` where the comb cannot match the copies (or, with
/// `incomparable`, they show too little to compare them by): rows of
/// fewer than kFewCopies copies at whole-dot lags (ReadWholeDotLags),
/// the rest not read, with `reason`.
PeriodReading Uncompared(const RowProfile& p, int n, const InkChain& ink, const CombSearch& search,
                         const char* reason, PeriodReading out) {
  if (out.incomparable && n < kFewCopies &&
      ReadWholeDotLags(p, n, ink.a, ink.b, ink.paper, search.lo, search.hi, &out))
    return out;
  out.reason = reason;
  return out;
}

}  // namespace

PeriodReading ReadPeriod(const RowProfile& p, int n, int pointDots) {
  PeriodReading out;
  const InkChain ink = FindInkChain(p, n, pointDots);
  if (ink.a < 0) {
    out.reason = "the row is blank";
    return out;
  }
  out.widestGap = ink.widestGap;
  out.inkStart = p.X(ink.a);
  out.inkEnd = out.inkReach = p.X(ink.b + 1);
  const CombSearch search = SearchComb(p, n, ink.a, ink.b);
  if (search.bestScore < kMinCombScore) {
    // Copies that could hardly be compared are not shown to be unlike:
    // the scan is too blurred for rules this close, which a sharper scan
    // or more copies a row (/C) would part.
    out.incomparable = LoneColumnShare(p, out.inkStart, out.inkEnd) >= kLoneColumnShare;
    return Uncompared(p, n, ink, search,
                      out.incomparable
                          ? "its copies cannot be compared: the rules leave most of its columns alone between their masks"
                          : "its copies do not repeat alike",
                      out);
  }
  // Copies that run together show no period: only the ends tell, and
  // they say where the row ends.
  if (search.bestScore - search.worstScore < kFlatCombSwing || IsEvenBar(p, ink.a, ink.b, ink.floor, pointDots))
    return ReadBar(p, n, pointDots, ink.a, ink.b, out);
  const CombPeak peak = PlacePeak(search);
  const double q = peak.q;
  if (!(q > 0)) {
    out.reason = "its ink ends at or before x = 0";
    return out;
  }
  const CombScore& score = search.score;
  const Sums atPeriod = score.pooled ? CombSums(p, q, n, score.from, score.to) : Sums{};
  if (PairsTooFew(p, atPeriod, n, ink.a, ink.b, q, score.pooled)) {
    out.incomparable = true;
    return Uncompared(p, n, ink, search,
                      "its copies cannot be compared: the rules leave fewer of its columns a partner a copy on "
                      "than one copy shows",
                      out);
  }
  // How finely the copies place the period: a copy's edges are found to
  // about half a dot (p.edgeDots), over the span of the farthest copies
  // that are paired; few copies, by how sharply the comb falls off its
  // peak. A plateau leaves the spacing open by half its width.
  out.ok = true;
  out.period = q;
  out.uncertainty = std::max(n < kFewCopies ? CombSpread(score, q, peak.final) : p.edgeDots / peak.span,
                             peak.plateau / 2);
  out.confidence = std::clamp(std::min(peak.final, search.bestScore), 0.0, 1.0);
  if (peak.plateau > 0) out.confidence = std::min(out.confidence, 1 / peak.plateau);
  if (std::string misfit = InkMisfit(p, ink.b, ink.gapLimit, out.inkStart, out.inkEnd, q, n); !misfit.empty()) {
    out.ok = false;
    out.reason = misfit;
    return out;
  }
  WeighRivals(search, peak, atPeriod, ink.a, ink.b, &out);
  return out;
}

}  // namespace glyfrule
