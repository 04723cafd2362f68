// A camera's view of a flat sheet: a homography from the sheet to the
// image a perfect lens would make, then the lens's radial distortion.
#ifndef GLYFRULE_READ_LENS_FIT_H_
#define GLYFRULE_READ_LENS_FIT_H_

#include <vector>

#include <opencv2/core.hpp>

namespace glyfrule {

/// Sheet point (X, Y) to image pixel (OpenCV's convention: pixel i's
/// centre at i): u = H (X, Y, 1), then about the principal point
/// (cx, cy), in units of `f`, the point moves out by (1 + k1 r^2), as
/// OpenCV's lens model does with its other terms 0. An affine map is the
/// special case of H's last row (0, 0, 1) and k1 = 0.
struct LensView {
  cv::Matx33d H = cv::Matx33d::eye();
  double k1 = 0;
  double f = 1, cx = 0, cy = 0;  ///< fixed for an image: its half diagonal and centre

  cv::Point2d ToImage(double X, double Y) const;
  /// The point of the sheet the image point (x, y) shows (the lens undone
  /// by OpenCV's undistortPoints, then H inverted).
  cv::Point2d ToSheet(double x, double y) const;
};

/// The lens frame of an image `width` by `height` pixels: f its half
/// diagonal, the principal point its centre, H the identity, k1 = 0.
LensView LensFrameOf(int width, int height);

/// One thing seen in the image that the sheet says where it must be.
struct SheetSighting {
  double X = 0, Y = 0;  ///< sheet
  double x = 0, y = 0;  ///< image, px
  /// Where not zero, the point is seen only across a line of the sheet
  /// through (X, Y) (a rule seen along its length): only its offset along
  /// this unit normal, in the image, counts.
  double nx = 0, ny = 0;
};

/// What FitLensView made of its sightings.
struct LensFitResult {
  double residualPx = 0;  ///< RMS of the kept sightings' offsets from the fit
  int kept = 0;           ///< sightings within the robust limit
};

/// Fits `*view`'s H and k1 (its f, cx, cy as given, the principal point
/// fixed) to `sightings`, by least squares (OpenCV's Levenberg-Marquardt
/// solver) from a start OpenCV's findHomography gives robustly (RANSAC) on
/// the points seen whole, or from `*view` itself where `fromView` is set
/// (or too few are seen whole). Then twice without the sightings more
/// than 3 robust deviations (and `floorPx`) off. With `lens` false, k1
/// stays as it was. Returns false, `*view` unchanged, where the sightings
/// do not fix a view (fewer than 4 points whole and no start given, or
/// the solver leaves a singular H).
bool FitLensView(const std::vector<SheetSighting>& sightings, double floorPx, bool fromView, bool lens,
                 LensView* view, LensFitResult* result);

/// How far a mapping is from affine: the largest distance between `to[i]`
/// and the least-squares affine map of `from[i]` over every pair, in
/// `to`'s units. Both lists are the same length, three points or more
/// not on one line; fewer leave the fit undetermined and give 0.
double MostOffAffine(const std::vector<cv::Point2d>& from, const std::vector<cv::Point2d>& to);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_LENS_FIT_H_
