// Fits a camera's view of the flat sheet to what the image shows of it:
// a homography and one radial lens term, by OpenCV's Levenberg-Marquardt
// solver from a robust start, refitted without the sightings far off.
#include "read/lens_fit.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>

#include "read/median.h"

namespace glyfrule {

namespace {

// Tunables of the fit.
constexpr int kMaxSolverIterations = 60;   // Levenberg-Marquardt steps: a view near its start settles
                                           // in a handful, a keystone's start in a dozen or two
constexpr double kJacobianStep = 1e-7;     // of the normalised parameters (all near 1 or near 0) for the
                                           // solver's slopes, by central differences
constexpr double kRansacShare = 0.01;      // of f: findHomography's inlier limit, wide enough for the
                                           // bow a lens of a few per cent leaves on a straight start
constexpr int kRobustPasses = 2;           // refits without the sightings found far off
constexpr double kRobustDeviations = 3;    // robust deviations past which one is far off
constexpr double kMadToDeviation = 1.4826; // a normal spread's standard deviation over its median
                                           // absolute deviation: the robust deviation

/// The sheet's points moved to their mean and scaled to a unit spread,
/// which keeps the solver's normal equations well conditioned.
cv::Matx33d SheetNormaliser(const std::vector<SheetSighting>& s) {
  double mx = 0, my = 0;
  for (const SheetSighting& p : s) mx += p.X, my += p.Y;
  mx /= s.size(), my /= s.size();
  double spread = 0;
  for (const SheetSighting& p : s) spread += (p.X - mx) * (p.X - mx) + (p.Y - my) * (p.Y - my);
  spread = std::sqrt(spread / s.size());
  const double k = spread > 0 ? 1 / spread : 1;
  return cv::Matx33d(k, 0, -k * mx, 0, k, -k * my, 0, 0, 1);
}

cv::Matx33d CameraMatrix(const LensView& v) { return cv::Matx33d(v.f, 0, v.cx, 0, v.f, v.cy, 0, 0, 1); }

/// The view's offsets from its sightings: the fit's parameters are the
/// normalised homography G (G[2][2] = 1) from the normalised sheet to the
/// lens's undistorted coordinates, and k1.
class Offsets : public cv::LMSolver::Callback {
 public:
  Offsets(const std::vector<SheetSighting>& s, const cv::Matx33d& norm, const LensView& v, bool lens)
      : s_(s), norm_(norm), v_(v), lens_(lens) {
    rows_ = 0;
    for (const SheetSighting& p : s_) rows_ += (p.nx != 0 || p.ny != 0) ? 1 : 2;
  }

  bool compute(cv::InputArray param, cv::OutputArray err, cv::OutputArray J) const override {
    const cv::Mat p = param.getMat();
    err.create(rows_, 1, CV_64F);
    cv::Mat e = err.getMat();
    Evaluate(p, &e);
    if (J.needed()) {
      J.create(rows_, p.rows, CV_64F);
      cv::Mat jm = J.getMat();
      cv::Mat up(rows_, 1, CV_64F), down(rows_, 1, CV_64F);
      for (int k = 0; k < p.rows; ++k) {
        cv::Mat q = p.clone();
        q.at<double>(k) += kJacobianStep;
        Evaluate(q, &up);
        q.at<double>(k) -= 2 * kJacobianStep;
        Evaluate(q, &down);
        jm.col(k) = (up - down) / (2 * kJacobianStep);
      }
    }
    return true;
  }

  void Evaluate(const cv::Mat& p, cv::Mat* e) const {
    const double* g = p.ptr<double>();
    const double k1 = lens_ ? g[8] : v_.k1;
    int row = 0;
    for (const SheetSighting& s : s_) {
      const cv::Vec3d n = norm_ * cv::Vec3d(s.X, s.Y, 1);
      const double w = g[6] * n[0] + g[7] * n[1] + 1;
      const double ax = (g[0] * n[0] + g[1] * n[1] + g[2]) / w, ay = (g[3] * n[0] + g[4] * n[1] + g[5]) / w;
      const double grow = 1 + k1 * (ax * ax + ay * ay);
      const double dx = v_.cx + v_.f * ax * grow - s.x, dy = v_.cy + v_.f * ay * grow - s.y;
      if (s.nx != 0 || s.ny != 0) {
        e->at<double>(row++) = dx * s.nx + dy * s.ny;
      } else {
        e->at<double>(row++) = dx;
        e->at<double>(row++) = dy;
      }
    }
  }

 private:
  const std::vector<SheetSighting>& s_;
  cv::Matx33d norm_;
  LensView v_;
  bool lens_;
  int rows_;
};

/// Each sighting's offset from `v`, px (across its line where it has one).
std::vector<double> OffsetsOf(const std::vector<SheetSighting>& s, const LensView& v) {
  std::vector<double> out;
  for (const SheetSighting& p : s) {
    const cv::Point2d q = v.ToImage(p.X, p.Y);
    const double dx = q.x - p.x, dy = q.y - p.y;
    out.push_back(p.nx != 0 || p.ny != 0 ? std::abs(dx * p.nx + dy * p.ny) : std::hypot(dx, dy));
  }
  return out;
}

/// Solves for `*v` from its current H and k1 on `s`; false where the
/// solver leaves a singular H.
bool Solve(const std::vector<SheetSighting>& s, bool lens, LensView* v) {
  const cv::Matx33d norm = SheetNormaliser(s);
  const cv::Matx33d K = CameraMatrix(*v);
  cv::Matx33d G = K.inv() * v->H * norm.inv();
  if (!(std::abs(G(2, 2)) > 0)) return false;
  G *= 1 / G(2, 2);
  cv::Mat param(lens ? 9 : 8, 1, CV_64F);
  for (int k = 0; k < 8; ++k) param.at<double>(k) = G.val[k];
  if (lens) param.at<double>(8) = v->k1;
  cv::Ptr<cv::LMSolver> solver = cv::LMSolver::create(cv::makePtr<Offsets>(s, norm, *v, lens), kMaxSolverIterations);
  solver->run(param);
  cv::Matx33d out;
  for (int k = 0; k < 8; ++k) out.val[k] = param.at<double>(k);
  out.val[8] = 1;
  const cv::Matx33d H = K * out * norm;
  if (!(std::abs(cv::determinant(H)) > 1e-12) || !std::isfinite(cv::determinant(H))) return false;
  v->H = H;
  if (lens) v->k1 = param.at<double>(8);
  return true;
}

}  // namespace

cv::Point2d LensView::ToImage(double X, double Y) const {
  const cv::Vec3d u = H * cv::Vec3d(X, Y, 1);
  const double ax = (u[0] / u[2] - cx) / f, ay = (u[1] / u[2] - cy) / f;
  const double grow = 1 + k1 * (ax * ax + ay * ay);
  return {cx + f * ax * grow, cy + f * ay * grow};
}

cv::Point2d LensView::ToSheet(double x, double y) const {
  std::vector<cv::Point2d> seen{{x, y}}, straight;
  const cv::Matx33d K(f, 0, cx, 0, f, cy, 0, 0, 1);
  cv::undistortPoints(seen, straight, K, cv::Vec4d(k1, 0, 0, 0), cv::noArray(), K);
  const cv::Vec3d s = H.inv() * cv::Vec3d(straight[0].x, straight[0].y, 1);
  return {s[0] / s[2], s[1] / s[2]};
}

LensView LensFrameOf(int width, int height) {
  LensView v;
  v.f = std::hypot(width, height) / 2;
  v.cx = (width - 1) / 2.0, v.cy = (height - 1) / 2.0;
  return v;
}

bool FitLensView(const std::vector<SheetSighting>& sightings, double floorPx, bool fromView, bool lens,
                 LensView* view, LensFitResult* result) {
  LensView v = *view;
  std::vector<cv::Point2d> sheet, image;
  for (const SheetSighting& s : sightings)
    if (s.nx == 0 && s.ny == 0) sheet.push_back({s.X, s.Y}), image.push_back({s.x, s.y});
  if (!fromView || sheet.size() < 4) {
    if (sheet.size() < 4) {
      if (!fromView) return false;
    } else {
      // The start: a homography on the points seen whole, the lens as given undone.
      std::vector<cv::Point2d> straight;
      const cv::Matx33d K = CameraMatrix(v);
      cv::undistortPoints(image, straight, K, cv::Vec4d(v.k1, 0, 0, 0), cv::noArray(), K);
      const cv::Mat H = cv::findHomography(sheet, straight, cv::RANSAC, kRansacShare * v.f);
      if (H.empty()) return false;
      v.H = cv::Matx33d(H);
    }
  }
  // Points seen whole and lines seen across are measured apart, and
  // differ in number by far: each kind is held to its own spread, so the
  // few that fix what the many cannot (the rules' ends, along them) are
  // not dropped for the many's sake.
  auto lineSighting = [](const SheetSighting& s) { return s.nx != 0 || s.ny != 0; };
  std::vector<SheetSighting> kept = sightings;
  for (int pass = 0; pass <= kRobustPasses; ++pass) {
    if (kept.size() < 4 || !Solve(kept, lens, &v)) return false;
    if (pass == kRobustPasses) break;
    const std::vector<double> off = OffsetsOf(sightings, v), keptOff = OffsetsOf(kept, v);
    std::vector<double> byKind[2];
    for (size_t i = 0; i < kept.size(); ++i) byKind[lineSighting(kept[i])].push_back(keptOff[i]);
    double limit[2];
    for (int k = 0; k < 2; ++k) limit[k] = std::max(floorPx, kRobustDeviations * kMadToDeviation * Median(byKind[k]));
    std::vector<SheetSighting> next;
    for (size_t i = 0; i < sightings.size(); ++i)
      if (off[i] <= limit[lineSighting(sightings[i])]) next.push_back(sightings[i]);
    if (next.size() == kept.size()) break;
    kept.swap(next);
  }
  double square = 0;
  for (double d : OffsetsOf(kept, v)) square += d * d;
  result->residualPx = kept.empty() ? 0 : std::sqrt(square / kept.size());
  result->kept = static_cast<int>(kept.size());
  *view = v;
  return true;
}

double MostOffAffine(const std::vector<cv::Point2d>& from, const std::vector<cv::Point2d>& to) {
  const int n = int(std::min(from.size(), to.size()));
  if (n < 3) return 0;
  cv::Mat A(n, 3, CV_64F), bx(n, 1, CV_64F), by(n, 1, CV_64F);
  for (int r = 0; r < n; ++r) {
    A.at<double>(r, 0) = 1, A.at<double>(r, 1) = from[r].x, A.at<double>(r, 2) = from[r].y;
    bx.at<double>(r) = to[r].x, by.at<double>(r) = to[r].y;
  }
  cv::Mat cx, cy;
  cv::solve(A, bx, cx, cv::DECOMP_SVD);
  cv::solve(A, by, cy, cv::DECOMP_SVD);
  const cv::Mat ex = A * cx - bx, ey = A * cy - by;
  double most = 0;
  for (int r = 0; r < n; ++r) most = std::max(most, std::hypot(ex.at<double>(r), ey.at<double>(r)));
  return most;
}

}  // namespace glyfrule
