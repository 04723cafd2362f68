// The escapement of a character: how far it moves the cursor, in dots.
#ifndef GLYFRULE_RENDER_ESCAPEMENT_H_
#define GLYFRULE_RENDER_ESCAPEMENT_H_

namespace glyfrule {

/// A character's unhinted advance at one height, exactly and as the
/// printer moves by it.
struct Escapement {
  double exactDots = 0;  ///< design advance scaled linearly to the height
  int wholeDots = 0;     ///< exactDots rounded half up to a whole dot
  /// exactDots as the ratio it is, so that rounding it to a unit is exact.
  long long dotsNumerator = 0;
  long long dotsDenominator = 1;
};

/// The default unit of measure and the only one the sheets' widths hold
/// for: PCL units per inch, a dot each at 300 dpi.
inline constexpr int kDefaultUnitsPerInch = 300;

/// Heights are kept in quarter points, the step PCL heights take.
/// Rounds `points` to the nearest quarter point; values below 1/4 give 0.
int QuarterPoints(double points);

/// The escapement of an advance of `advanceUnits` font units in a font of
/// `unitsPerEm` units per em at `quarterPoints` / 4 points and 300 dots
/// per inch: advance * points * 300 / (72 * unitsPerEm). The whole width
/// is rounded half up in integers, so a width that is exactly n + 1/2
/// dots always gives n + 1. A `unitsPerEm` of 0 or less gives zeros.
Escapement EscapementOf(long advanceUnits, int quarterPoints, int unitsPerEm);

/// How far a PCL 5 printer moves for `e` under a unit of measure of
/// `unitsPerInch` (ESC&u#D, 96..7200): the exact advance rounded half up
/// to a whole unit, given in dots. At 300 units that is e.wholeDots; at
/// 1200 a quarter dot is the step. A `unitsPerInch` of 0 or less, or an
/// escapement without its ratio, gives 0.
double UnitAdvanceDots(const Escapement& e, int unitsPerInch);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_ESCAPEMENT_H_
