// The map between the sheet's dots and a scan's pixels.
#ifndef GLYFRULE_READ_DOT_FRAME_H_
#define GLYFRULE_READ_DOT_FRAME_H_

#include <vector>

namespace glyfrule {

/// An affine map: pixel = origin + X * xAxis + Y * yAxis, with X and Y in
/// dots of the grid (x = 0 at the left edge, y = 0 at the top line) and
/// pixels continuous (the centre of pixel i at i + 0.5).
struct DotFrame {
  double ox = 0, oy = 0;    ///< pixel position of the grid's (0, 0)
  double xx = 1, xy = 0;    ///< pixels per dot along the grid's x
  double yx = 0, yy = 1;    ///< pixels per dot along the grid's y

  void ToPixel(double X, double Y, double* px, double* py) const {
    *px = ox + X * xx + Y * yx;
    *py = oy + X * xy + Y * yy;
  }
};

/// One observation v = c0 + c1 * px + c2 * py of a linear map.
struct PlaneSample {
  double px, py, v;
};

/// A normal spread's sigma over its median absolute deviation: the
/// robust deviations of the plane fits are in sigmas.
inline constexpr double kMadToSigma = 1.4826;

/// Least-squares fit of v = c[0] + c[1] px + c[2] py, refitted twice
/// without the samples that lie more than 3 robust deviations (and more
/// than `floor`) off. Returns false when the samples do not fix a plane.
bool FitPlane(std::vector<PlaneSample> samples, double floor, double c[3]);

/// The DotFrame whose inverse is X = a[0] + a[1] px + a[2] py and
/// Y = b[0] + b[1] px + b[2] py. Returns false when that map is singular.
bool InvertToFrame(const double a[3], const double b[3], DotFrame* frame);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_DOT_FRAME_H_
