// Leptonica's 8-bit pages to and from OpenCV's matrices: Leptonica keeps
// four pixels to a 32-bit word, the first in its top byte, so neither can
// look at the other's memory as its own.
#ifndef GLYFRULE_READ_PIX_MAT_H_
#define GLYFRULE_READ_PIX_MAT_H_

#include <opencv2/core.hpp>

#include "image/pix_owner.h"

namespace glyfrule {

/// A copy of `grey` (8 bpp, no colormap) as a CV_8UC1 matrix. An empty
/// matrix where `grey` is not such a page.
cv::Mat GreyToMat(PIX* grey);

/// A copy of `mat` (CV_8UC1) as an 8-bpp PIX. Null where `mat` is not
/// such a matrix or Leptonica is out of memory.
PixOwner MatToGrey(const cv::Mat& mat);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_PIX_MAT_H_
