// Rows of two or three copies that the comb cannot compare, read at whole-
// dot lags: a printer that moves by whole dots puts every copy a whole
// number of dots on.
#ifndef GLYFRULE_READ_PERIOD_LAGS_H_
#define GLYFRULE_READ_PERIOD_LAGS_H_

#include "read/period.h"

namespace glyfrule {

/// Reads `*r`, a row of `copies` (fewer than kFewCopies) whose comb could
/// not compare its copies, at whole-dot lags from `lo` to `hi` dots
/// (WholeLagSums), for ink in samples [a, b]. A printer that moves by
/// whole dots puts every copy a whole number of dots on, so its copies
/// match at one whole lag; where rules stand 2 dots apart only every
/// other column shows, and at an odd lag each copy shows the columns the
/// other hides: such a lag cannot be compared at all. A lag counts where
/// it pairs kMinPairedShare of what it would unmasked (UnmaskedPairs).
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
                      PeriodReading* r);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_PERIOD_LAGS_H_
