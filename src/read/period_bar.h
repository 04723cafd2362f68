// Rows whose copies run together into a bar: read from the bar's ends.
#ifndef GLYFRULE_READ_PERIOD_BAR_H_
#define GLYFRULE_READ_PERIOD_BAR_H_

#include "read/period.h"

namespace glyfrule {

/// Whether the ink of row `p` in samples [a, b] is a thin, even bar: no
/// shown column at or under `floor`, each within about a quarter of the
/// mean, and the mean thin for a font of `pointDots` dots. Such copies
/// are a bar however the comb wavers where rules and noise break its
/// flatness.
bool IsEvenBar(const RowProfile& p, int a, int b, float floor, int pointDots);

/// Reads a row of `n` copies that run together, whose ink lies in samples
/// [a, b] of `p`, in a font of `pointDots` dots, from the bar's ends;
/// `out` holds what the ink says so far (inkStart, inkEnd, inkReach,
/// widestGap). Where its end is a step down to the paper, not hidden
/// under rules whose masks join, and the copies fit the ink: ok, at a
/// confidence of 0.5, with bounds (least, most) where only they tell.
/// Else not ok, with the reason (and, hidden under rules, the widths left
/// open).
PeriodReading ReadBar(const RowProfile& p, int n, int pointDots, int a, int b, PeriodReading out);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_PERIOD_BAR_H_
