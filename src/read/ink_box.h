// A glyph's ink box as a row of its copies shows it: where the ink
// begins against the pen at the row's start, where it ends against the
// pen of the row's last copy, and how far it reaches above and below the
// row's baseline.
#ifndef GLYFRULE_READ_INK_BOX_H_
#define GLYFRULE_READ_INK_BOX_H_

#include <string>

#include "glyfrule/grid_metrics.h"
#include "read/dot_frame.h"
#include "read/ink_image.h"
#include "read/row_sampler.h"

namespace glyfrule {

/// Dots from the pen's origin on the baseline, y up: bottom is negative
/// for ink below the baseline.
struct InkBox {
  double left = 0, bottom = 0, right = 0, top = 0;
  /// Which sides were measured; the others are 0.
  bool leftShown = false, bottomShown = false, rightShown = false, topShown = false;
  std::string hidden;    ///< the sides the rules or the row's neighbours hide, when not all shown
  bool shown() const { return leftShown && bottomShown && rightShown && topShown; }
};

/// The ink's edge is where the ink reaches this share of solid ink: a
/// glyph's outline edge, blurred symmetrically by printer and scanner,
/// stands at half its level.
inline constexpr double kInkEdgeLevel = 0.5;

/// Measures the ink box of the glyph whose copies make up the row with its
/// baseline at `baselineY` (dots) in `band`, its ink in the lines `inked`
/// (SampleInkedLines' `used`), each copy `period` dots after the one
/// before, the first at x = 0; `profile` is the row's column profile,
/// whose invalid columns are the rules and their flanks. The left side is
/// read in the first copy and the right one in the last, where nothing
/// stands beside them; where a rule hides one of them, it is read in the
/// copies within the row whose neighbour's ink the other side bounds.
/// The top and bottom are where the copies' ink (the second most inked
/// copy, so that a speck is no glyph) crosses kInkEdgeLevel; where every
/// copy stands alike against the rules, one whose ink meets a rule is not
/// taken, as the glyph may reach on under it. Each edge is
/// interpolated between samples a quarter of a dot apart. A side that no
/// copy shows, whose copies disagree, or ink that runs on to the band's
/// edge is not shown, and named in `hidden`; it is never guessed. Cannot
/// fail.
InkBox MeasureInkBox(const InkImage& img, const DotFrame& frame, const BandSpec& band,
                     const BandSpec& inked, const RowProfile& profile, int baselineY, double period,
                     int rowLength);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_INK_BOX_H_
