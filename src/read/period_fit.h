// Whether copies at a period fit the row's ink: the first within half a
// period of x = 0, the last beginning inside the ink, the last ones as
// dark as the others, and the row's end in sight.
#ifndef GLYFRULE_READ_PERIOD_FIT_H_
#define GLYFRULE_READ_PERIOD_FIT_H_

#include <string>

#include "read/row_sampler.h"

namespace glyfrule {

/// Why `n` copies `q` dots apart cannot be the row's ink from `inkStart`
/// to `inkEnd`: the last copy's ink, which begins n - 1 periods after the
/// first's and is at least a column wide, would begin past where the ink
/// ends (beyond kCopyEndSlack), and no rule stands where it, and each
/// copy before it that would begin past the ink, would begin to hide it.
/// Empty where it fits.
std::string LastCopyPastInk(const RowProfile& p, double inkStart, double inkEnd, double q, int n);

/// Why the copies `q` dots apart do not fit the row's ink: the last copy
/// begins past it (LastCopyPastInk), or the last copies, whose columns
/// show, carry too little of the ink the mean of all copies puts there.
/// Empty where they fit.
std::string CopiesMisfit(const RowProfile& p, double inkStart, double inkEnd, double q, int n);

/// Why `n` copies at the comb's period `q` are not the row's ink, which
/// lies in samples [a, b] (x from `inkStart` to `inkEnd`): the ink spans
/// more or less than n copies can (kExtentSlackDots, kOverhangPeriods);
/// the copies do not fit it (CopiesMisfit); or it runs on into columns
/// that show nothing for more than `gapLimit` dots, the widest gap
/// between copies, so that its end is not seen. Empty where they are.
std::string InkMisfit(const RowProfile& p, int b, int gapLimit, double inkStart, double inkEnd, double q, int n);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_PERIOD_FIT_H_
