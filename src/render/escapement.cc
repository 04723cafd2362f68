/*
 * Rounds heights to quarter points and scales font-unit advances to dots, in integers so that
 * exact halves round up.
 */
#include "render/escapement.h"

#include <cmath>

namespace glyfrule {

int QuarterPoints(double points) {
  // The negated test also catches NaN. 0.125 is the least value that rounds to one quarter.
  if (!(points >= 0.125)) return 0;
  if (points > 1e6) points = 1e6;
  return static_cast<int>(std::floor(points * 4 + 0.5));
}

Escapement EscapementOf(long advanceUnits, int quarterPoints, int unitsPerEm) {
  if (unitsPerEm <= 0 || advanceUnits < 0 || quarterPoints <= 0) return {};
  // dots = advance * (q / 4) * 300 / (72 * upem) = advance * q * 25 / (24 * upem)
  const long long num = static_cast<long long>(advanceUnits) * quarterPoints * 25;
  const long long den = 24LL * unitsPerEm;
  Escapement e;
  e.exactDots = static_cast<double>(num) / static_cast<double>(den);
  // Advance 610 at 48 quarter points and 1000 units per em is 732000 / 24000 = 30.5 dots, and
  // 1488000 / 48000 gives 31.
  e.wholeDots = static_cast<int>((2 * num + den) / (2 * den));
  return e;
}

}  // namespace glyfrule
