// What bringing a photographed page back flat found: small enough for
// every stage that reports on a page to hold.
#ifndef GLYFRULE_READ_FLATTENING_H_
#define GLYFRULE_READ_FLATTENING_H_

namespace glyfrule {

/// How a page was brought back flat, for --verbose and the overlay.
struct Flattening {
  bool applied = false;    ///< the page read is the flattened one
  int rules = 0;           ///< rules followed and fitted
  double k1 = 0;           ///< the lens's radial term (OpenCV's, f the image's half diagonal)
  double keystone = 0;     ///< how much shorter the grid's shortest side is than its opposite, a share
  double bowDots = 0;      ///< the most an affine map is off the fitted view over the grid, dots
  double residualDots = 0; ///< RMS of the rules' centres and ends off the fitted view, dots
  double photoPixelsPerDot = 0;  ///< of the image at the grid's middle, along the rules
  double pixelsPerDot = 0; ///< of the flat page
};

}  // namespace glyfrule

#endif  // GLYFRULE_READ_FLATTENING_H_
