// A printed page as a phone photographs it: from above at a slant,
// through a lens with some barrel, lit unevenly, on a desk, with a small
// sensor's blur and noise. For the tests and the accuracy sweep.
#ifndef GLYFRULE_TESTS_READ_SYNTHETIC_PHOTO_H_
#define GLYFRULE_TESTS_READ_SYNTHETIC_PHOTO_H_

#include <cstdint>

#include "image/pix_owner.h"

namespace glyfrule::test {

/// How one photo is taken. Lengths in pixels of the frame.
struct PhotoShot {
  int frameLong = 4000, frameShort = 3000;  ///< 12 MP; the frame is held upright (portrait)
  double fill = 0.92;        ///< the page's height as a share of the frame's
  double keystone = 0.05;    ///< one side of the page shorter than its opposite by this share
  int narrowSide = 0;        ///< which: 0 top, 1 right, 2 bottom, 3 left
  double degrees = 0;        ///< the page turned in the frame, clockwise
  double shiftX = 0, shiftY = 0;  ///< the page's centre off the frame's, shares of its sides
  double barrel = 0.02;      ///< the frame's corners pulled in by this share of their radius
  double vignette = 1.0 / 3; ///< light lost at the frame's corners, a share
  double focusSigma = 0.8;   ///< soft focus: a Gaussian blur, px
  double noise = 3;          ///< sensor noise, grey levels (sigma), per channel
  bool colour = true;        ///< an RGB photo with warm paper on a coloured desk; else grey
  uint32_t seed = 1;         ///< the desk's texture and the noise
};

/// The camera's lens for `shot`, as OpenCV models it: the focal length
/// (the frame's half diagonal, so the corners lie at radius 1) and k1.
/// The principal point is the frame's centre (OpenCV's pixel centres).
struct PhotoLens {
  double f = 0, cx = 0, cy = 0, k1 = 0;
};
PhotoLens LensOf(const PhotoShot& shot);

/// `page` (any depth) photographed as `shot` says:
/// a 32-bit RGB PIX of the frame (8-bit grey where !shot.colour), its
/// resolution set to 72 dpi as a phone's are. `pageToFrame`, when given,
/// gets the homography (row-major 3 x 3) from the page's pixels to the
/// frame's before the lens (OpenCV's pixel centres on both). Null when
/// `page` cannot be converted.
PixOwner PhotographPage(PIX* page, const PhotoShot& shot, double pageToFrame[9] = nullptr);

}  // namespace glyfrule::test

#endif  // GLYFRULE_TESTS_READ_SYNTHETIC_PHOTO_H_
