// Brings a photographed page back flat: its rules followed without the
// job, a view of the sheet fitted to them (and again to what the flat
// page's registration measured), and the photo resampled once through it.
#include "read/flat_page.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "read/median.h"
#include "read/pix_mat.h"
#include "read/rule_tracks.h"
#include "setup/grid_layout.h"

namespace glyfrule {

namespace {

// Tunables of the flattening.
constexpr size_t kMinRules = 6;        // rules followed with both ends: fewer fix no slant and lens
                                       // with room to spare (the view has 9 parameters)
constexpr int kViewPasses = 4;         // refits, each taking the rules' sheet x from the last: the
                                       // keystone's start settles in two or three
constexpr double kFitFloorPx = 0.75;   // px off the view within which a sighting is always kept: a
                                       // rule's centre through blur, noise and JPEG
constexpr int kBowSamples = 9;         // points a side of the grid where the view meets an affine map
constexpr double kFlatPixelsPerDot = 1;  // the flat page's scale at the least: the dot grid of 300 dpi
constexpr double kMostGridOfFrame = 2;  // the grid's height at its centre's scale, in frame diagonals,
                                         // at most: the grid lies inside the frame, and no keystone
                                         // or lens doubles its centre's scale over its mean
constexpr int kFlattenPasses = 3;     // job-free fits again on the page made flat: each takes up most
                                       // of what the one before left, and two leave a flat page
constexpr int kEvenPasses = 3;         // fits of the rules' even spacing, each without the rules the
                                       // one before found off it
constexpr double kEvenSlackShare = 0.25;  // of a unit a rule may lie off its place on the even spacing:
                                          // a heavy rule's centre lies 2 or 3 dots right of its unit,
                                          // a unit is 6 dots or more, and a view far enough off to
                                          // move a rule by half a unit is no start to take on from
constexpr int kEvenSmoothTerms = 4;   // terms of the polynomial of the unit taken off the rules' x: a
                                       // perspective along x is near a square, a lens adds a cube
constexpr int kWidthCycle = 10;        // units after which the rules' widths repeat: 6 dots at every
                                       // tenth, 4 at every other fifth, 1 between
constexpr int kMinRulesPerTerm = 3;    // rules for each term of the polynomial, beyond the cycle's
                                       // offsets, at the least: fewer tell the view from the widths
                                       // too loosely to take anything off
constexpr int kComposeSamples = 17;    // points a side of the grid where two views are made one: a
                                       // lens term varies over a tenth of the grid at the least
constexpr size_t kMostRefineCentres = 20000;  // the flat page's rule centres the view is fitted again to,
                                              // at most: past that its error no longer falls
// The flat page, in the sheet's dots about the grid's (0, 0): the whole
// Letter or A4 page round the grid (75 dots of paper to its left, 150
// above, the label line 100 below its rules) and some room for the fit.
constexpr double kPageLeftDots = 120, kPageRightDots = 2520;
constexpr double kPageTopDots = 200, kPageBottomDots = 3400;

/// The line through a track's points (a point and a unit direction).
cv::Vec4d LineOf(const std::vector<cv::Point2d>& p, int distance) {
  cv::Vec4f line;
  std::vector<cv::Point2f> q(p.begin(), p.end());
  cv::fitLine(q, line, distance, 0, 0.01, 0.01);
  return cv::Vec4d(line[0], line[1], line[2], line[3]);
}

/// Where two lines (as LineOf gives them) cross; false where parallel.
bool Cross(const cv::Vec4d& a, const cv::Vec4d& b, cv::Point2d* at) {
  const double det = a[0] * (-b[1]) - a[1] * (-b[0]);
  if (!(std::abs(det) > 1e-9)) return false;
  const double dx = b[2] - a[2], dy = b[3] - a[3];
  const double t = (dx * (-b[1]) - dy * (-b[0])) / det;
  *at = {a[2] + t * a[0], a[3] + t * a[1]};
  return true;
}

/// The sheet's points that `view` shows at the image's points `image`
/// (batched: one call of undistortPoints).
std::vector<cv::Point2d> SheetPoints(const LensView& view, const std::vector<cv::Point2d>& image) {
  std::vector<cv::Point2d> straight, out;
  if (image.empty()) return out;
  const cv::Matx33d K(view.f, 0, view.cx, 0, view.f, view.cy, 0, 0, 1);
  cv::undistortPoints(image, straight, K, cv::Vec4d(view.k1, 0, 0, 0), cv::noArray(), K);
  const cv::Matx33d back = view.H.inv();
  for (const cv::Point2d& s : straight) {
    const cv::Vec3d p = back * cv::Vec3d(s.x, s.y, 1);
    out.push_back({p[0] / p[2], p[1] / p[2]});
  }
  return out;
}

std::vector<cv::Point2d> PointsOf(const RuleTrack& t) {
  std::vector<cv::Point2d> p;
  for (const TrackPoint& q : t.points) p.push_back({q.x, q.y});
  return p;
}

/// Puts the rules' sheet x `*X` (left to right) on one even spacing, as
/// the sheet prints them, a unit apart: the spacing and start that fit
/// them best, each rule at the whole unit nearest it; `*on` says which lie
/// within kEvenSlackShare of a unit of theirs (the others are no rules of
/// the grid). False, `*X` unchanged, where fewer than kMinRules do.
bool SnapToEvenSpacing(std::vector<double>* X, std::vector<bool>* on) {
  const size_t n = X->size();
  if (n < kMinRules) return false;
  std::vector<double> gaps;
  for (size_t i = 1; i < n; ++i) gaps.push_back((*X)[i] - (*X)[i - 1]);
  double unit = Median(gaps), start = (*X)[0];
  if (!(unit > 0)) return false;
  std::vector<double> k(n);
  std::vector<bool> kept(n, true);
  for (int pass = 0; pass < kEvenPasses; ++pass) {
    // Least squares of X = start + unit k over the rules kept.
    double sw = 0, sk = 0, sx = 0, skk = 0, skx = 0;
    for (size_t i = 0; i < n; ++i) {
      k[i] = std::round(((*X)[i] - start) / unit);
      if (!kept[i]) continue;
      sw += 1, sk += k[i], sx += (*X)[i], skk += k[i] * k[i], skx += k[i] * (*X)[i];
    }
    const double det = sw * skk - sk * sk;
    if (!(det > 0)) return false;
    unit = (sw * skx - sk * sx) / det;
    start = (sx - unit * sk) / sw;
    if (!(unit > 0)) return false;
    for (size_t i = 0; i < n; ++i) kept[i] = std::abs((*X)[i] - start - unit * k[i]) <= kEvenSlackShare * unit;
  }
  const int m = static_cast<int>(std::count(kept.begin(), kept.end(), true));
  if (m < static_cast<int>(kMinRules)) return false;
  // What a rule lies off its unit is its width (a heavy rule's centre
  // stands 2 or 3 dots right of it, a hairline's half a dot: the same
  // every kWidthCycle units) and the view's error, which is smooth along
  // the grid: both fitted at once, a low polynomial of the unit and an
  // offset for each place in the cycle, the view's taken off and the
  // widths' left. Too few rules to tell them apart are left as seen.
  const int terms = kEvenSmoothTerms + kWidthCycle - 1;
  if (m < terms + kMinRulesPerTerm * kEvenSmoothTerms) {
    *on = kept;
    return true;
  }
  cv::Mat A = cv::Mat::zeros(m, terms, CV_64F), b(m, 1, CV_64F), c;
  const double kMid = (k.front() + k.back()) / 2, kHalf = std::max(1.0, (k.back() - k.front()) / 2);
  auto phase = [&](double unitK) {
    return static_cast<int>(((static_cast<long>(unitK) % kWidthCycle) + kWidthCycle) % kWidthCycle);
  };
  for (size_t i = 0, row = 0; i < n; ++i) {
    if (!kept[i]) continue;
    const double t = (k[i] - kMid) / kHalf;
    for (int e = 0; e < kEvenSmoothTerms; ++e) A.at<double>(int(row), e) = std::pow(t, e);
    if (phase(k[i]) > 0) A.at<double>(int(row), kEvenSmoothTerms + phase(k[i]) - 1) = 1;
    b.at<double>(int(row++)) = (*X)[i] - start - unit * k[i];
  }
  if (!cv::solve(A, b, c, cv::DECOMP_SVD)) return false;
  for (size_t i = 0; i < n; ++i) {
    const double t = (k[i] - kMid) / kHalf;
    double smooth = 0;
    for (int e = 1; e < kEvenSmoothTerms; ++e) smooth += c.at<double>(e) * std::pow(t, e);
    // The view's error less its mean, which is the widths' as much.
    (*X)[i] -= smooth;
  }
  *on = kept;
  return true;
}

/// What the rules show of the view: each rule's centre, along its length,
/// on the line of the sheet's x that the view `v` gives it (the median of
/// its points', or where `even`, that put on the rules' even spacing and
/// the rules off it left out), seen across that line; its ends on the
/// rules' top and bottom.
std::vector<SheetSighting> Sightings(const std::vector<RuleTrack>& tracks, const LensView& v, bool even) {
  std::vector<SheetSighting> seen;
  std::vector<std::vector<cv::Point2d>> images, sheets;
  std::vector<double> Xs;
  for (const RuleTrack& t : tracks) {
    images.push_back(PointsOf(t));
    sheets.push_back(SheetPoints(v, images.back()));
    std::vector<double> xs;
    for (const cv::Point2d& q : sheets.back()) xs.push_back(q.x);
    Xs.push_back(Median(xs));
  }
  std::vector<bool> on(tracks.size(), true);
  if (even) SnapToEvenSpacing(&Xs, &on);
  for (size_t r = 0; r < tracks.size(); ++r) {
    if (!on[r]) continue;
    const RuleTrack& t = tracks[r];
    const std::vector<cv::Point2d>& image = images[r];
    const std::vector<cv::Point2d>& sheet = sheets[r];
    const double X = Xs[r];
    for (size_t i = 0; i < image.size(); ++i) {
      const cv::Point2d& a = image[i > 0 ? i - 1 : i];
      const cv::Point2d& b = image[i + 1 < image.size() ? i + 1 : i];
      const double dx = b.x - a.x, dy = b.y - a.y, n = std::hypot(dx, dy);
      if (!(n > 0)) continue;
      seen.push_back({X, sheet[i].y, image[i].x, image[i].y, dy / n, -dx / n});
    }
    if (t.hasTop) seen.push_back({X, 0, t.top.x, t.top.y});
    if (t.hasBottom) seen.push_back({X, double(kRuleHeight), t.bottom.x, t.bottom.y});
  }
  return seen;
}

/// Pixels per dot the view shows at sheet point (X, Y), along the sheet's y.
double ScaleAt(const LensView& view, double X, double Y) {
  const cv::Point2d a = view.ToImage(X, Y - 0.5), b = view.ToImage(X, Y + 0.5);
  return std::hypot(b.x - a.x, b.y - a.y);
}

/// The largest offset, dots, of the view from the affine map that fits it
/// best over the grid (0..width, 0..kRuleHeight).
double BowDots(const LensView& view, double width) {
  std::vector<cv::Point2d> sheet, image;
  for (int i = 0; i < kBowSamples; ++i)
    for (int j = 0; j < kBowSamples; ++j) {
      const double X = width * i / (kBowSamples - 1), Y = double(kRuleHeight) * j / (kBowSamples - 1);
      sheet.emplace_back(X, Y);
      image.push_back(view.ToImage(X, Y));
    }
  return MostOffAffine(sheet, image) / ScaleAt(view, width / 2, kRuleHeight / 2.0);
}

/// `*ppd`, the pixels per dot `v` shows at the centre of a grid `width`
/// dots wide. False where that is no view of `photo`: a scale that puts
/// the grid far outside the frame (kMostGridOfFrame), whose flat page
/// would be larger than memory.
bool GridScale(const LensView& v, double width, const InkImage& photo, double* ppd) {
  *ppd = ScaleAt(v, width / 2, kRuleHeight / 2.0);
  return *ppd > 0 && *ppd * kRuleHeight <= kMostGridOfFrame * std::hypot(photo.width, photo.height);
}

/// What `*info` says of the view `v` itself, over a grid `width` dots
/// wide that it shows at `ppd` pixels a dot: its lens, its bow, and the
/// scales of the photo and of the flat page made through it.
void DescribeView(const LensView& v, double width, double ppd, Flattening* info) {
  info->k1 = v.k1;
  info->bowDots = BowDots(v, width);
  info->photoPixelsPerDot = ppd;
  info->pixelsPerDot = std::max(kFlatPixelsPerDot, ppd);
}

/// FitPageView's one fit, on the rules `photo` shows, their sheet x put
/// on one even spacing where `even`; `*gridWidth` the grid's width in the
/// view's sheet dots.
bool FitViewOnce(const InkImage& photo, bool even, LensView* view, Flattening* info, double* gridWidth,
                 std::string* why) {
  std::vector<RuleTrack> all = FollowRules(photo);
  std::vector<RuleTrack> tracks;
  for (RuleTrack& t : all)
    if (t.hasTop && t.hasBottom) tracks.push_back(std::move(t));
  if (tracks.size() < kMinRules) {
    *why = "too few of the grid's rules can be followed down the page (" + std::to_string(tracks.size()) + ")";
    return false;
  }
  // The start: the outermost rules and the lines through all the rules'
  // ends make a quadrilateral, the grid's outline without the lens.
  std::vector<cv::Point2d> tops, bottoms;
  for (const RuleTrack& t : tracks) tops.push_back({t.top.x, t.top.y}), bottoms.push_back({t.bottom.x, t.bottom.y});
  const cv::Vec4d left = LineOf(PointsOf(tracks.front()), cv::DIST_L2);
  const cv::Vec4d right = LineOf(PointsOf(tracks.back()), cv::DIST_L2);
  // The scale's numbers lengthen some tops: a robust line through them.
  const cv::Vec4d top = LineOf(tops, cv::DIST_HUBER), bottom = LineOf(bottoms, cv::DIST_L2);
  cv::Point2d corner[4];  // TL TR BR BL
  if (!Cross(left, top, &corner[0]) || !Cross(right, top, &corner[1]) || !Cross(right, bottom, &corner[2]) ||
      !Cross(left, bottom, &corner[3])) {
    *why = "the grid's rules do not make an outline";
    return false;
  }
  auto length = [&](int a, int b) { return std::hypot(corner[a].x - corner[b].x, corner[a].y - corner[b].y); };
  const double topW = length(0, 1), bottomW = length(3, 2), leftH = length(0, 3), rightH = length(1, 2);
  const double width = kRuleHeight * (topW + bottomW) / (leftH + rightH);
  info->keystone = std::max(1 - std::min(topW, bottomW) / std::max(topW, bottomW),
                            1 - std::min(leftH, rightH) / std::max(leftH, rightH));
  LensView v = LensFrameOf(photo.width, photo.height);
  const std::vector<cv::Point2f> sheetCorners = {
      {0.f, 0.f}, {float(width), 0.f}, {float(width), float(kRuleHeight)}, {0.f, float(kRuleHeight)}};
  const std::vector<cv::Point2f> imageCorners(corner, corner + 4);
  v.H = cv::Matx33d(cv::getPerspectiveTransform(sheetCorners, imageCorners));
  LensFitResult fit;
  for (int pass = 0; pass < kViewPasses; ++pass) {
    const std::vector<SheetSighting> seen = Sightings(tracks, v, even);
    if (!FitLensView(seen, kFitFloorPx, true, true, &v, &fit)) {
      *why = "the grid's rules fit no view of a flat page";
      return false;
    }
  }
  double ppd = 0;
  if (!GridScale(v, width, photo, &ppd)) {
    *why = "the grid's rules fit no view of a flat page";
    return false;
  }
  info->rules = static_cast<int>(tracks.size());
  info->residualDots = fit.residualPx / ppd;
  DescribeView(v, width, ppd, info);
  *view = v;
  *gridWidth = width;
  return true;
}

/// `first`, through which `flat` was made (at `info.pixelsPerDot`), and
/// `second`, the view of the grid that `flat` itself shows, made one view
/// of the photo: the sheet's points over the grid (`width` by the rules'
/// height, where `second` was fitted: no further, since a lens term
/// carried past its support bends what it never saw) taken through both,
/// and one view fitted to them. False where they fit no view.
bool ComposeViews(const LensView& first, const Flattening& info, const LensView& second, double width,
                  LensView* out, double* residualPx) {
  const double s = info.pixelsPerDot;
  std::vector<SheetSighting> seen;
  for (int i = 0; i < kComposeSamples; ++i)
    for (int j = 0; j < kComposeSamples; ++j) {
      const double X = width * i / (kComposeSamples - 1), Y = double(kRuleHeight) * j / (kComposeSamples - 1);
      const cv::Point2d f = second.ToImage(X, Y);
      const cv::Point2d p = first.ToImage(f.x / s - kPageLeftDots, f.y / s - kPageTopDots);
      seen.push_back({X, Y, p.x, p.y});
    }
  LensView v = first;
  LensFitResult fit;
  if (!FitLensView(seen, kFitFloorPx, true, true, &v, &fit)) return false;
  *out = v;
  *residualPx = fit.residualPx;
  return true;
}

}  // namespace

bool FitPageView(const InkImage& photo, LensView* view, Flattening* info, std::string* why) {
  double width = 0;
  return FitViewOnce(photo, false, view, info, &width, why);
}

bool FlattenFurther(const InkImage& photo, bool evenRules, LensView* view, Flattening* info) {
  // What the flat page made through a view shows of the grid: the view
  // its own rules give, and how far that is from flat.
  struct Left {
    LensView view;
    Flattening info;
    double width = 0;
  };
  auto leftOn = [&](const LensView& v, const Flattening& made, Left* out) {
    InkImage flat;
    Flattening at = made;
    std::string ignored;
    return FlattenPage(photo, v, &at, &flat, &ignored) && FitViewOnce(flat, evenRules, &out->view, &out->info, &out->width, &ignored);
  };
  Left left;
  if (!leftOn(*view, *info, &left) || FlatEnough(left.info)) return false;
  bool moved = false;
  for (int pass = 0; pass < kFlattenPasses; ++pass) {
    LensView composed;
    double composedPx = 0;
    if (!ComposeViews(*view, *info, left.view, left.width, &composed, &composedPx)) break;
    double ppd = 0;
    if (!GridScale(composed, left.width, photo, &ppd)) break;
    Flattening next = *info;
    next.rules = left.info.rules;
    // What the flat page's rules left off its view, in its dots, and what
    // the one view leaves off the two it stands for.
    next.residualDots = std::hypot(left.info.residualDots, composedPx / ppd);
    DescribeView(composed, left.width, ppd, &next);
    // A pass stands only where the page made through it is flatter than
    // the one before: else the view it gives is the job-free fit's noise.
    Left after;
    if (!leftOn(composed, next, &after) || !(after.info.bowDots < left.info.bowDots)) break;
    *view = composed;
    *info = next;
    moved = true;
    left = after;
    if (FlatEnough(left.info)) break;
  }
  return moved;
}

bool RefinePageView(const DotFrame& flatFrame, const RuleSamples& samples, LensView* view, Flattening* info) {
  const double s = info->pixelsPerDot;
  const DotFrame& f = flatFrame;
  const double det = f.xx * f.yy - f.yx * f.xy;
  if (!(std::abs(det) > 0) || samples.centres.size() < kMinRules) return false;
  const LensView first = *view;  // the view the flat page was made through
  // A continuous pixel of the flat page: the view's sheet point it shows,
  // and the sheet's own by the page's affine fit.
  auto viewPoint = [&](double px, double py) {
    return cv::Point2d((px - 0.5) / s - kPageLeftDots, (py - 0.5) / s - kPageTopDots);
  };
  auto onSheet = [&](double px, double py) {
    const double dx = px - f.ox, dy = py - f.oy;
    return cv::Point2d((dx * f.yy - dy * f.yx) / det, (dy * f.xx - dx * f.xy) / det);
  };
  // Every rule's centre the page's fit measured, line by line, is a point
  // of the photo on that rule's line of the sheet, seen across it; every
  // end, a point of the sheet's top or bottom.
  std::vector<SheetSighting> seen;
  const size_t step = std::max<size_t>(1, samples.centres.size() / kMostRefineCentres);
  for (size_t i = 0; i < samples.centres.size(); i += step) {
    const PlaneSample& c = samples.centres[i];
    const cv::Point2d at = viewPoint(c.px, c.py);
    const cv::Point2d p = first.ToImage(at.x, at.y), q = first.ToImage(at.x, at.y + 1);
    const double dx = q.x - p.x, dy = q.y - p.y, n = std::hypot(dx, dy);
    if (!(n > 0)) continue;
    seen.push_back({c.v, onSheet(c.px, c.py).y, p.x, p.y, dy / n, -dx / n});
  }
  for (const PlaneSample& e : samples.ends) {
    const cv::Point2d at = viewPoint(e.px, e.py);
    const cv::Point2d p = first.ToImage(at.x, at.y);
    seen.push_back({onSheet(e.px, e.py).x, e.v, p.x, p.y});
  }
  LensView v = first;
  LensFitResult fit;
  if (!FitLensView(seen, kFitFloorPx, true, true, &v, &fit)) return false;
  const double ppd = ScaleAt(v, kLogicalPageWidth / 2.0, kRuleHeight / 2.0);
  info->k1 = v.k1;
  info->residualDots = fit.residualPx / ppd;
  info->bowDots = BowDots(v, kLogicalPageWidth);
  *view = v;
  return true;
}

bool FlatEnough(const Flattening& info) { return info.bowDots < kFlatEnoughDots + info.residualDots; }

bool FlattenPage(const InkImage& photo, const LensView& view, Flattening* info, InkImage* flat, std::string* why) {
  const double s = info->pixelsPerDot;
  const cv::Size size(static_cast<int>(std::ceil((kPageLeftDots + kPageRightDots) * s)),
                      static_cast<int>(std::ceil((kPageTopDots + kPageBottomDots) * s)));
  // A flat pixel (u, v) is the sheet's (u / s - left, v / s - top), which
  // the view puts at an undistorted pixel of the photo and its lens at a
  // pixel; OpenCV's map takes the first step as its "rectification".
  const cv::Matx33d toSheet(1 / s, 0, -kPageLeftDots, 0, 1 / s, -kPageTopDots, 0, 0, 1);
  const cv::Matx33d K(view.f, 0, view.cx, 0, view.f, view.cy, 0, 0, 1);
  const cv::Matx33d R = (K.inv() * view.H * toSheet).inv();
  cv::Mat mapX, mapY, out;
  cv::initUndistortRectifyMap(K, cv::Vec4d(view.k1, 0, 0, 0), R, cv::Matx33d::eye(), size, CV_32FC1, mapX, mapY);
  const cv::Mat grey = GreyToMat(photo.grey.get());
  if (grey.empty()) {
    *why = "cannot flatten the page";
    return false;
  }
  cv::remap(grey, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
  PixOwner page = MatToGrey(out);
  if (!page) {
    *why = "out of memory";
    return false;
  }
  if (!MakeInkImage(std::move(page), flat, why)) return false;
  // Resampled up, the flat page's pixels hold only the photo's detail.
  flat->capturedPixelsPerPixel = std::min(1.0, info->photoPixelsPerDot / s);
  info->applied = true;
  return true;
}

}  // namespace glyfrule
