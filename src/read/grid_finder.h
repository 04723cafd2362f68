// Finding the measuring grid on a scanned page.
#ifndef GLYFRULE_READ_GRID_FINDER_H_
#define GLYFRULE_READ_GRID_FINDER_H_

#include <string>

#include "read/dot_frame.h"
#include "read/ink_image.h"

namespace glyfrule {

/// The ruler as the scan shows it, found without the job's options.
struct RulerSighting {
  double shear = 0;        ///< x drift of a rule per pixel down the page
  double midY = 0;         ///< pixel row about which the shear is taken
  double edgeX = 0;        ///< deskewed x of the left edge's centre, px
  double unitPixels = 0;   ///< px from one ruler unit to the next
  double topY = 0, bottomY = 0;  ///< rough pixel rows of the rules' ends
  double pixelsPerDotY = 0;      ///< from the rules' 2900-dot height
  int firstUnit = 0;       ///< first unit with a rule
  int topUnit = 0;         ///< highest unit the ruler reaches
  bool topClipped = false; ///< that last rule is cut off at the paper's edge
  double unitDots() const { return unitPixels / pixelsPerDotY; }
};

/// Finds the left edge and the unit rules on `img`: the page's skew from
/// its text lines (Leptonica), then the rules as the long dark columns
/// that share one top and one bottom, and the units they count from the
/// heavier rules at every fifth unit. Fails with `*error` saying what is
/// missing.
bool SightRuler(const InkImage& img, RulerSighting* ruler, std::string* error);

/// Fits the exact map between dots and pixels from the rules' centres
/// (x) and ends (y), given the row length the options name, which the
/// caller has checked against ruler.unitDots(). Fails with `*error` when
/// the rules cannot be measured.
bool FitDotFrame(const InkImage& img, const RulerSighting& ruler, int rowLength,
                 DotFrame* frame, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_GRID_FINDER_H_
