/*
 * Turns a font-unit advance into the dots a character moves. QuarterPoints quantises the height,
 * EscapementOf scales the advance by it and keeps the result as a ratio too, and UnitAdvanceDots
 * rounds that ratio afresh, so no rounding builds on another.
 */
#include "render/escapement.h"

#include <cmath>

namespace glyfrule {

// The negated test also sends NaN to 0, and the cap keeps the cast within int.
int QuarterPoints(double points) {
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
  // With a ratio of 5/2 this gives (10 + 2) / 4 = 3.
  e.wholeDots = static_cast<int>((2 * num + den) / (2 * den));
  e.dotsNumerator = num;
  e.dotsDenominator = den;
  return e;
}

double UnitAdvanceDots(const Escapement& e, int unitsPerInch) {
  if (unitsPerInch <= 0 || e.dotsDenominator <= 0 || e.dotsNumerator < 0) return 0;
  // units = dots * U / 300, rounded half up in integers as wholeDots is.
  const long long num = e.dotsNumerator * unitsPerInch;
  const long long den = e.dotsDenominator * kDefaultUnitsPerInch;
  const long long units = (2 * num + den) / (2 * den);
  return static_cast<double>(units) * kDefaultUnitsPerInch / unitsPerInch;
}

}  // namespace glyfrule
