// Finds the paper in a page image before its grid: the bright region on
// a reduced copy, its outline's straight runs fitted as edges, each kept
// only where it is a sharp step down to a surround that stays dark.
#include "read/paper.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace glyfrule {

namespace {

// Tunables of the paper's search. Sizes in pixels of the reduced copy
// unless the name says otherwise.
constexpr int kReducedSide = 800;        // px, about, along the reduced copy's longer side: a Letter
                                         // page's edge is found there to a few dots, and a 600-dpi page
                                         // reduces by 8, at a few milliseconds
constexpr int kWordPixels = 4;           // the reduction is a whole number of Leptonica's words of
                                         // pixels (see Reduced), so an image is reduced by 4 at least:
                                         // the averaging is what quiets the scanner's noise and the ink
constexpr int kSmallestImage = 64;       // px, full size: below it there is no page to look for
constexpr int kInkClosing = 3;           // side of the square closing that fills in what ink and
                                         // noise the reduction leaves, so neither notches the outline
constexpr double kLeastPaperShare = 0.25;  // of the frame's area: a bright region smaller than this is
                                         // no page filling a scan or a photo, and nothing is taken off
constexpr int kDirectionSpan = 4;        // contour points either side that give a point's direction
constexpr double kStraightDegrees = 20;  // a contour point within this of the paper's turn (or its
                                         // square) runs along an edge; past it, it rounds a corner
constexpr double kLeastSideShare = 0.05;  // of the frame's shorter side: an edge seen over less than
                                         // this is too short to fit a line to
constexpr double kLeastEdgePoints = 8;  // outline points an edge is fitted to at the least, however
                                         // small the reduced copy: a line and its robust refit
constexpr double kInlierPixels = 1.5;    // a contour point this far off its edge's first line is clutter
                                         // (the desk's grain, a shadow) and the line is fitted again
                                         // without it; an edge's position after reduction is good to
                                         // about a pixel
constexpr double kStepProbe = 3;         // px either side of an edge where paper and surround are
                                         // compared: past the blur of the edge (12 dots at 300 dpi)
                                         // and well short of the sheet's own marks, 50 dots in or more
constexpr double kLeastEdgeStep = 0.2;   // share of the paper's grey the surround must fall below it
                                         // across an edge: a lamp's or a lens's fall-off changes the
                                         // paper by a few per cent over twice kStepProbe, and a surround
                                         // lighter than this is paper to the ink table anyway (its dead
                                         // zone is a quarter of the contrast)
constexpr size_t kEdgeProbeEvery = 4;    // contour points between two probes across an edge: an edge
                                         // holds hundreds, and its surround is the same all along
constexpr double kSurroundFlecks = 0.2;  // share of a surround's grey that may be as light as paper: a
                                         // desk's grain, a glint, the far side of a thin band's blur
constexpr double kInsetPixels = 2;       // px inside a seen edge still taken off: the edge's shadow
                                         // and blur, and the pixel its line may be off by

/// `grey` reduced by `factor` (a multiple of 4), each pixel the mean of
/// the square of pixels it covers, as an OpenCV image; empty where
/// OpenCV cannot. Leptonica keeps four pixels to a 32-bit word, the first
/// in its top byte, so on a little-endian machine the bytes of each word
/// lie in the reverse order; a square a whole number of words wide holds
/// the same pixels either way, so the words are averaged as they lie,
/// without a copy. The last pixels of a row that part-fill a word, under
/// four of them, are left out.
cv::Mat Reduced(PIX* grey, int factor) {
  const int w = static_cast<int>(pixGetWidth(grey)) / 4 * 4, h = static_cast<int>(pixGetHeight(grey));
  const cv::Mat bytes(h, w, CV_8UC1, pixGetData(grey), static_cast<size_t>(pixGetWpl(grey)) * 4);
  cv::Mat out;
  try {
    cv::resize(bytes, out, cv::Size(), 1.0 / factor, 1.0 / factor, cv::INTER_AREA);
  } catch (const cv::Exception&) {
    return {};
  }
  return out;
}

/// A straight line: through `at`, along the unit vector `along`.
struct Line {
  cv::Point2d at, along;
};

/// Where two lines cross; false where they are (nearly) parallel.
bool Cross(const Line& a, const Line& b, cv::Point2d* p) {
  const double det = a.along.x * b.along.y - a.along.y * b.along.x;
  if (std::abs(det) < 1e-9) return false;
  const cv::Point2d d = b.at - a.at;
  const double t = (d.x * b.along.y - d.y * b.along.x) / det;
  *p = a.at + t * a.along;
  return true;
}

/// The line fitted to `points` robustly: a Huber fit, then a least-squares
/// fit to the points within kInlierPixels of it. False when too few are.
bool FitEdge(const std::vector<cv::Point2f>& points, size_t least, Line* line) {
  if (points.size() < least) return false;
  cv::Vec4f first;
  cv::fitLine(points, first, cv::DIST_HUBER, 0, 0.01, 0.01);
  const cv::Point2d along(first[0], first[1]), at(first[2], first[3]);
  std::vector<cv::Point2f> near;
  for (const cv::Point2f& p : points) {
    const cv::Point2d d = cv::Point2d(p) - at;
    if (std::abs(d.x * along.y - d.y * along.x) <= kInlierPixels) near.push_back(p);
  }
  if (near.size() < least) return false;
  cv::Vec4f again;
  cv::fitLine(near, again, cv::DIST_L2, 0, 0.01, 0.01);
  *line = {cv::Point2d(again[2], again[3]), cv::Point2d(again[0], again[1])};
  return true;
}

/// Grey of `img` at (x, y) (continuous), bilinear; -1 off the image.
double GreyAt(const cv::Mat& img, cv::Point2d p) {
  const double fx = p.x - 0.5, fy = p.y - 0.5;
  if (!(fx >= 0 && fy >= 0 && fx < img.cols - 1 && fy < img.rows - 1)) return -1;
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  const double tx = fx - x0, ty = fy - y0;
  const double a = img.at<uint8_t>(y0, x0), b = img.at<uint8_t>(y0, x0 + 1);
  const double c = img.at<uint8_t>(y0 + 1, x0), d = img.at<uint8_t>(y0 + 1, x0 + 1);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

/// The `share` quantile of `v` (0 the least, 1 the most); -1 when empty.
double Quantile(std::vector<double> v, double share) {
  if (v.empty()) return -1;
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(share * v.size()));
  std::nth_element(v.begin(), v.begin() + at, v.end());
  return v[at];
}

/// Whether the edge `line`, seen at `points`, with the paper towards
/// `inward` (a unit normal), is the paper's: a sharp step down to a
/// surround that stays dark out to the frame. The grey kStepProbe inside
/// is the paper's; outside, from kStepProbe out to the frame's border,
/// all but the lightest kSurroundFlecks of the grey must lie below it by
/// kLeastEdgeStep of it. A dark mark the page prints (a rule's end, a
/// solid bar) has paper again beyond it, and the line along which a
/// lamp's fall-off crosses the threshold has paper nearly as light beyond
/// it: neither is an edge. `*paperGrey` becomes the paper's grey.
bool IsPaperEdge(const cv::Mat& img, const Line& line, cv::Point2d inward, const std::vector<cv::Point2f>& points,
                 double* paperGrey) {
  std::vector<double> in, out;
  for (size_t i = 0; i < points.size(); i += kEdgeProbeEvery) {
    // The point moved onto the line, so clutter off it probes the edge.
    const cv::Point2d on = line.at + ((cv::Point2d(points[i]) - line.at).dot(line.along)) * line.along;
    const double a = GreyAt(img, on + kStepProbe * inward);
    if (a < 0) continue;
    in.push_back(a);
    for (double d = kStepProbe;; d += kStepProbe) {
      const double b = GreyAt(img, on - d * inward);
      if (b < 0) break;
      out.push_back(b);
    }
  }
  if (in.empty() || out.empty()) return false;
  *paperGrey = Median(in);
  return Quantile(out, 1 - kSurroundFlecks) <= (1 - kLeastEdgeStep) * *paperGrey;
}

/// The bright region of a reduced page: its outline (the contour of
/// the largest bright blob) and that outline's centre.
struct BrightRegion {
  std::vector<cv::Point> outline;
  cv::Point2d centre;
};

/// The largest bright region of `reduced` (its ink and noise closed over,
/// Otsu's threshold, its surround's light flecks opened away); false where
/// there is none, or it covers less than kLeastPaperShare of the frame.
bool FindBrightRegion(const cv::Mat& reduced, BrightRegion* region) {
  cv::Mat closed, bright;
  cv::morphologyEx(reduced, closed, cv::MORPH_CLOSE, cv::Mat::ones(kInkClosing, kInkClosing, CV_8U));
  cv::threshold(closed, bright, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
  // The surround's light flecks (a desk's grain) come loose from the paper.
  cv::morphologyEx(bright, bright, cv::MORPH_OPEN, cv::Mat::ones(kInkClosing, kInkClosing, CV_8U));
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(bright, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  if (contours.empty()) return false;
  const auto largest = std::max_element(contours.begin(), contours.end(), [](const auto& a, const auto& b) {
    return cv::contourArea(a) < cv::contourArea(b);
  });
  const double frameArea = double(reduced.cols) * reduced.rows;
  if (cv::contourArea(*largest) < kLeastPaperShare * frameArea) return false;
  const cv::Moments m = cv::moments(*largest);
  region->outline = std::move(*largest);
  region->centre = cv::Point2d(m.m10 / m.m00, m.m01 / m.m00);
  return true;
}

/// The points of `region`'s outline that run along an edge of the paper,
/// sorted to the edge they run along (indexed by PaperEdge). The outline's
/// points off the frame's border each take their direction along the
/// outline; the paper's turn is their directions' mean modulo a quarter
/// turn (taken on the angle four times over), and a point more than
/// kStraightDegrees off it (or its square) rounds a corner. Empty where
/// the whole outline runs along the frame's border.
std::array<std::vector<cv::Point2f>, 4> SortEdgePoints(const cv::Mat& reduced, const BrightRegion& region) {
  struct Step {
    cv::Point2f at;
    double angle;  // radians
  };
  std::vector<Step> steps;
  const std::vector<cv::Point>& outline = region.outline;
  const int n = static_cast<int>(outline.size());
  auto onBorder = [&](const cv::Point& p) {
    return p.x <= 0 || p.y <= 0 || p.x >= reduced.cols - 1 || p.y >= reduced.rows - 1;
  };
  double s4 = 0, c4 = 0;
  for (int i = 0; i < n; ++i) {
    const cv::Point& p = outline[i];
    if (onBorder(p)) continue;
    const cv::Point& a = outline[(i - kDirectionSpan + n) % n];
    const cv::Point& b = outline[(i + kDirectionSpan) % n];
    const double angle = std::atan2(double(b.y - a.y), double(b.x - a.x));
    // Pixel centres at i + 0.5, as everywhere else in the reader.
    steps.push_back({cv::Point2f(p.x + 0.5f, p.y + 0.5f), angle});
    s4 += std::sin(4 * angle), c4 += std::cos(4 * angle);
  }
  std::array<std::vector<cv::Point2f>, 4> sides;
  if (steps.empty()) return sides;
  const double turn = std::atan2(s4, c4) / 4;
  const double straight = kStraightDegrees * M_PI / 180;
  const cv::Point2d across(std::cos(turn), std::sin(turn)), down(-std::sin(turn), std::cos(turn));
  for (const Step& s : steps) {
    double off = std::remainder(s.angle - turn, M_PI / 2);
    if (std::abs(off) > straight) continue;  // rounds a corner
    const bool horizontal = std::abs(std::remainder(s.angle - turn, M_PI)) < M_PI / 4;
    const cv::Point2d d = cv::Point2d(s.at) - region.centre;
    const int side = horizontal ? (d.dot(down) < 0 ? kTopEdge : kBottomEdge)
                                : (d.dot(across) < 0 ? kLeftEdge : kRightEdge);
    sides[side].push_back(s.at);
  }
  return sides;
}

/// Every edge of `sides` fitted and tested (FitEdge, IsPaperEdge) on
/// `reduced`, whose pixels are `sx` by `sy` of the `width` by `height`
/// image: `lines[k]` becomes edge k's line in the image's pixels and
/// `found->cut[k]` false where it is the paper's edge, else the frame's
/// border; `paperGreys` gains the paper's grey by each edge seen.
void FitSeenEdges(const cv::Mat& reduced, cv::Point2d centre, const std::array<std::vector<cv::Point2f>, 4>& sides,
                  double sx, double sy, int width, int height, PaperOutline* found, std::array<Line, 4>* lines,
                  std::vector<double>* paperGreys) {
  const size_t least = static_cast<size_t>(std::max(kLeastEdgePoints, kLeastSideShare * std::min(reduced.cols, reduced.rows)));
  *lines = {Line{{0, 0}, {1, 0}}, Line{{double(width), 0}, {0, 1}}, Line{{0, double(height)}, {1, 0}},
            Line{{0, 0}, {0, 1}}};
  for (int k = 0; k < 4; ++k) {
    Line line;
    if (!FitEdge(sides[k], least, &line)) continue;
    cv::Point2d inward(-line.along.y, line.along.x);
    if (inward.dot(centre - line.at) < 0) inward = -inward;
    double paperGrey = 0;
    if (!IsPaperEdge(reduced, line, inward, sides[k], &paperGrey)) continue;
    paperGreys->push_back(paperGrey);
    // To the full image's pixels.
    cv::Point2d along(line.along.x * sx, line.along.y * sy);
    along /= std::hypot(along.x, along.y);
    (*lines)[k] = {cv::Point2d(line.at.x * sx, line.at.y * sy), along};
    found->cut[k] = false;
  }
}

}  // namespace

PaperOutline WholeFrame(int width, int height) {
  PaperOutline o;
  o.width = width, o.height = height;
  o.corners = {PaperPoint{0, 0}, PaperPoint{double(width), 0}, PaperPoint{double(width), double(height)},
               PaperPoint{0, double(height)}};
  return o;
}

bool PaperOutline::OnPaper(double x, double y) const {
  if (!(x >= 0 && y >= 0 && x <= width && y <= height)) return false;
  for (int k = 0; k < 4; ++k) {
    if (cut[k]) continue;
    const PaperPoint& a = corners[k];
    const PaperPoint& b = corners[(k + 1) % 4];
    const double tx = b.x - a.x, ty = b.y - a.y, n = std::hypot(tx, ty);
    // Corners go round clockwise on the image (y down): inward is the
    // edge's direction turned a quarter clockwise.
    if (n <= 0 || (-ty * (x - a.x) + tx * (y - a.y)) / n < inset) return false;
  }
  return true;
}

PaperOutline FindPaper(PIX* grey) {
  const int width = grey ? static_cast<int>(pixGetWidth(grey)) : 0;
  const int height = grey ? static_cast<int>(pixGetHeight(grey)) : 0;
  const PaperOutline whole = WholeFrame(width, height);
  if (!grey || pixGetDepth(grey) != 8 || pixGetColormap(grey) || std::min(width, height) < kSmallestImage)
    return whole;
  const int words = std::max(1, static_cast<int>(std::lround(double(std::max(width, height)) / (kWordPixels * kReducedSide))));
  const cv::Mat reduced = Reduced(grey, kWordPixels * words);
  if (reduced.empty() || std::min(reduced.cols, reduced.rows) < kSmallestImage / kWordPixels) return whole;
  BrightRegion region;
  if (!FindBrightRegion(reduced, &region)) return whole;
  const std::array<std::vector<cv::Point2f>, 4> sides = SortEdgePoints(reduced, region);
  // Each reduced pixel is a square of the factor's side, from (0, 0).
  const double sx = double(kWordPixels * words), sy = sx;
  PaperOutline found = whole;
  std::array<Line, 4> lines;
  std::vector<double> paperGreys;
  FitSeenEdges(reduced, region.centre, sides, sx, sy, width, height, &found, &lines, &paperGreys);
  if (paperGreys.empty()) return whole;
  for (int k = 0; k < 4; ++k) {
    cv::Point2d p;
    if (!Cross(lines[(k + 3) % 4], lines[k], &p)) return whole;
    found.corners[k] = {p.x, p.y};
  }
  // What the lines bound must still be a page: convex, and most of it.
  std::vector<cv::Point2f> quad;
  for (const PaperPoint& c : found.corners) quad.emplace_back(float(c.x), float(c.y));
  if (!cv::isContourConvex(quad) || cv::contourArea(quad) < kLeastPaperShare * width * height) return whole;
  found.surround = true;
  found.inset = kInsetPixels * std::max(sx, sy);
  found.paperGrey = static_cast<int>(std::lround(Median(paperGreys)));
  return found;
}

void BlankOffPaper(PIX* grey, const PaperOutline& paper) {
  if (!paper.surround || !grey || pixGetDepth(grey) != 8 || static_cast<int>(pixGetWidth(grey)) != paper.width ||
      static_cast<int>(pixGetHeight(grey)) != paper.height)
    return;
  l_uint32* data = pixGetData(grey);
  const int wpl = pixGetWpl(grey);
  const auto level = static_cast<l_uint32>(std::clamp(paper.paperGrey, 0, 255));
  for (int y = 0; y < paper.height; ++y) {
    // The paper's span of this row: each seen edge bounds it on one side.
    const double cy = y + 0.5;
    double lo = 0, hi = paper.width;
    for (int k = 0; k < 4; ++k) {
      if (paper.cut[k]) continue;
      const PaperPoint& a = paper.corners[k];
      const PaperPoint& b = paper.corners[(k + 1) % 4];
      const double tx = b.x - a.x, ty = b.y - a.y, len = std::hypot(tx, ty);
      // Inside where nx (x - a.x) + ny (y - a.y) >= inset.
      const double nx = -ty / len, ny = tx / len;
      const double rest = paper.inset - ny * (cy - a.y);
      if (std::abs(nx) < 1e-12) {
        if (rest > 0) lo = hi;  // the whole row lies outside
        continue;
      }
      const double bound = a.x + rest / nx;
      if (nx > 0) lo = std::max(lo, bound);
      else hi = std::min(hi, bound);
    }
    // Pixel centres x + 0.5 in [lo, hi] are on the paper.
    const int first = static_cast<int>(std::clamp(std::ceil(lo - 0.5), 0.0, double(paper.width)));
    const int last = static_cast<int>(std::clamp(std::floor(hi - 0.5) + 1, 0.0, double(paper.width)));
    l_uint32* line = data + static_cast<size_t>(y) * wpl;
    if (first >= last) {
      for (int x = 0; x < paper.width; ++x) SET_DATA_BYTE(line, x, level);
      continue;
    }
    for (int x = 0; x < first; ++x) SET_DATA_BYTE(line, x, level);
    for (int x = last; x < paper.width; ++x) SET_DATA_BYTE(line, x, level);
  }
}

bool PaperShear(const PaperOutline& paper, double* shear) {
  if (!paper.surround) return false;
  double sum = 0, weight = 0;
  for (int k = 0; k < 4; ++k) {
    if (paper.cut[k]) continue;
    const PaperPoint& a = paper.corners[k];
    const PaperPoint& b = paper.corners[(k + 1) % 4];
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    const bool upright = k == kLeftEdge || k == kRightEdge;
    // An upright edge drifts dx over dy; a level one, turned a quarter,
    // drifts -dy over dx.
    const double along = upright ? dy : dx;
    if (std::abs(along) < 1e-9) continue;
    sum += length * (upright ? dx / dy : -dy / dx), weight += length;
  }
  if (weight <= 0) return false;
  *shear = sum / weight;
  return true;
}

PaperOutline TurnPaperOutline(const PaperOutline& paper, int quarterTurns) {
  PaperOutline o = paper;
  const int turns = quarterTurns >= 1 && quarterTurns <= 3 ? quarterTurns : 0;
  for (int t = 0; t < turns; ++t) {
    // A quarter turn clockwise takes (x, y) of a w by h image to
    // (h - y, x), and the top-left corner to the top-right.
    PaperOutline next = o;
    next.width = o.height, next.height = o.width;
    for (int k = 0; k < 4; ++k) {
      const PaperPoint& p = o.corners[(k + 3) % 4];
      next.corners[k] = {o.height - p.y, p.x};
      next.cut[k] = o.cut[(k + 3) % 4];
    }
    o = next;
  }
  return o;
}

}  // namespace glyfrule
