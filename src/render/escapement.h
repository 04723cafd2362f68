// The escapement of a character: how far it moves the cursor, in dots.
#ifndef GLYFRULE_RENDER_ESCAPEMENT_H_
#define GLYFRULE_RENDER_ESCAPEMENT_H_

namespace glyfrule {

/// A character's unhinted advance at one height, exactly and as the
/// printer moves by it.
struct Escapement {
  double exactDots = 0;  ///< design advance scaled linearly to the height
  int wholeDots = 0;     ///< exactDots rounded half up to a whole dot
};

/// Heights are kept in quarter points, the step PCL heights take.
/// Rounds `points` to the nearest quarter point; values below 1/4 give 0.
int QuarterPoints(double points);

/// The escapement of an advance of `advanceUnits` font units in a font of
/// `unitsPerEm` units per em at `quarterPoints` / 4 points and 300 dots
/// per inch: advance * points * 300 / (72 * unitsPerEm). The whole width
/// is rounded half up in integers, so a width that is exactly n + 1/2
/// dots always gives n + 1. A `unitsPerEm` of 0 or less gives zeros.
Escapement EscapementOf(long advanceUnits, int quarterPoints, int unitsPerEm);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_ESCAPEMENT_H_
