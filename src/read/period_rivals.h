// Weighing the comb's rivals: other peaks, a broad top, neighbours a dot
// off, and masks that line up with themselves, each of which caps the
// period's confidence and may leave its width open.
#ifndef GLYFRULE_READ_PERIOD_RIVALS_H_
#define GLYFRULE_READ_PERIOD_RIVALS_H_

#include "read/period.h"
#include "read/period_comb.h"

namespace glyfrule {

/// Margin (a share, 0..1) under which a rival that rounds to another
/// width leaves the width open, every whole dot from the one to the
/// other: the best then leaves over three quarters of what the rival
/// leaves unmatched, and which of two peaks so near alike comes out on
/// top is the scan's noise, shading and flanks, not the copies' spacing.
inline constexpr double kRivalUndecidedMargin = 0.25;

/// Weighs the period `out` reads at `peak` of `search` (its comb's sums
/// there `atPeriod`, its ink in samples [a, b]) against the comb's
/// rivals: lowers its confidence to the margin by which it beats the best
/// of them and leaves its width open between the two where that margin
/// is under kRivalUndecidedMargin and they round apart. Pooled, and not
/// read from a flat top, also against the comb's broad top, the periods a
/// dot either side, and a period on a multiple of the heavy rules'
/// spacing in a coarse scan. For a reading that is ok, whose period is
/// `peak.q`.
void WeighRivals(const CombSearch& search, const CombPeak& peak, const Sums& atPeriod, int a, int b,
                 PeriodReading* out);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_PERIOD_RIVALS_H_
