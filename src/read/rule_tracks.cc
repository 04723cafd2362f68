// Follows the grid's rules down a page image without the job: every thin
// dark run on a few dozen scan lines, linked from line to line into
// tracks, and each long, smooth track's ends. The photo's view is fitted
// to them (flat_page.cc).
#include "read/rule_tracks.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>

namespace glyfrule {

namespace {

// Tunables of the rules' tracks.
constexpr double kScanShare = 0.9;     // of the image's height the scan lines cover, centred: the grid
                                       // takes 88 % of a page's height, a camera's frame a little more
constexpr int kScanRows = 3;           // px averaged into each scan line, against noise
constexpr float kPeakInk = 0.2f;       // ink a line must reach across: a hairline blurred over three
                                       // pixels shows a half or more
constexpr double kWidestRunShare = 1.0 / 150;  // of the image's width: a 6-dot rule at any scale shows
                                               // narrower, a row of text's ink wider
constexpr double kLinkPx = 1.5;        // px a rule's centre may stray from its line to the next scan line
constexpr double kLinkShare = 0.01;    // and this share of the rows between: a lens bows a rule by a
                                       // few pixels over its length
constexpr int kFitPoints = 6;          // the last points a track's line is carried on from
constexpr int kMaxGapLines = 8;        // scan lines a rule may be hidden on (text touching it, a speck)
constexpr double kMinLengthShare = 0.6;  // of the longest track's points: a rule, not a stroke
constexpr double kMaxBowResidualPx = 1.5;  // RMS off the track's parabola: a rule is a line a lens
                                           // bends smoothly, a chance chain of strokes is not
constexpr int kEndWindowPx = 2;        // px either side of the line looked at for its ink near an end
constexpr int kClearEndRows = 6;       // rows past an end that must stay under half the rule's level
constexpr int kSmallestImagePx = 16;  // px along either side: a smaller image holds no grid to follow
constexpr int kNarrowestRunPx = 3;     // px a run may always be, however small the image: a hairline
                                       // blurred over its neighbours on either side
constexpr size_t kMinTrackPoints = 4;  // points a track must hold at the least: fewer fix no parabola
                                       // with one to spare
constexpr int kJoinStepPx = 4;         // px between the samples that must all show ink where a track is
                                       // carried on to the next scan line: a rule is unbroken, and a
                                       // stroke of the label line below it is not its end

/// x = c0 + c1 y + c2 y^2 by least squares about the points' mean y
/// (`degree` 1 or 2); false where the points do not fix it.
bool FitCurve(const std::vector<TrackPoint>& p, size_t from, int degree, double* c, double* meanY) {
  const size_t n = p.size() - from;
  if (n < static_cast<size_t>(degree + 1)) return false;
  double my = 0;
  for (size_t i = from; i < p.size(); ++i) my += p[i].y;
  my /= n;
  cv::Mat A(static_cast<int>(n), degree + 1, CV_64F), b(static_cast<int>(n), 1, CV_64F), x;
  for (size_t i = from; i < p.size(); ++i) {
    const double t = p[i].y - my;
    for (int k = 0; k <= degree; ++k) A.at<double>(int(i - from), k) = std::pow(t, k);
    b.at<double>(int(i - from)) = p[i].x;
  }
  if (!cv::solve(A, b, x, cv::DECOMP_SVD)) return false;
  for (int k = 0; k < 3; ++k) c[k] = k <= degree ? x.at<double>(k) : 0;
  *meanY = my;
  return true;
}

double CurveAt(const double* c, double meanY, double y) {
  const double t = y - meanY;
  return c[0] + c[1] * t + c[2] * t * t;
}

/// The centres of the thin dark runs across scan line y.
std::vector<double> Peaks(const InkImage& img, int y, std::vector<float>* row, std::vector<float>* sum) {
  const int w = img.width;
  sum->assign(w, 0.f);
  for (int r = y - kScanRows / 2; r <= y + kScanRows / 2; ++r) {
    img.RowInk(std::clamp(r, 0, img.height - 1), 0, w, row->data());
    for (int x = 0; x < w; ++x) (*sum)[x] += (*row)[x] / kScanRows;
  }
  const int widest = std::max(kNarrowestRunPx, static_cast<int>(w * kWidestRunShare));
  std::vector<double> peaks;
  for (int x = 0; x < w;) {
    if ((*sum)[x] <= kPeakInk) {
      ++x;
      continue;
    }
    int end = x;
    while (end < w && (*sum)[end] > kPeakInk) ++end;
    if (end - x <= widest && x > 0 && end < w) {
      double m = 0, mx = 0;
      for (int i = x - 1; i <= end; ++i) m += (*sum)[i], mx += (*sum)[i] * i;
      peaks.push_back(mx / m);
    }
    x = end;
  }
  return peaks;
}

/// The most ink within kEndWindowPx of x on pixel row y.
float InkNear(const InkImage& img, double x, int y) {
  const int c = static_cast<int>(std::lround(x));
  float most = 0;
  for (int i = c - kEndWindowPx; i <= c + kEndWindowPx; ++i) most = std::max(most, img.At(i, y));
  return most;
}

/// Whether ink runs unbroken from `a` to `b`: kPeakInk or more near
/// every kJoinStepPx of the straight line between them.
bool Joined(const InkImage& img, const TrackPoint& a, const TrackPoint& b) {
  const int steps = static_cast<int>(std::ceil(std::abs(b.y - a.y) / kJoinStepPx));
  for (int k = 1; k < steps; ++k) {
    const double t = double(k) / steps;
    if (InkNear(img, a.x + t * (b.x - a.x), static_cast<int>(std::lround(a.y + t * (b.y - a.y)))) < kPeakInk)
      return false;
  }
  return true;
}

/// Walks from `from` (a row the rule holds) by `dir` (+1 down, -1 up)
/// along the track's curve until its ink falls under half `level` and
/// stays there kClearEndRows rows; the end where it crossed half.
bool FindEnd(const InkImage& img, const double* c, double meanY, int from, int dir, float level, TrackPoint* end) {
  const float half = level / 2;
  float prev = InkNear(img, CurveAt(c, meanY, from), from);
  for (int y = from + dir; y >= 0 && y < img.height; y += dir) {
    const double x = CurveAt(c, meanY, y);
    const float v = InkNear(img, x, y);
    if (v < half && prev >= half) {
      bool clear = true;
      for (int k = 1; k <= kClearEndRows && clear; ++k) {
        const int yy = y + dir * k;
        clear = yy < 0 || yy >= img.height || InkNear(img, CurveAt(c, meanY, yy), yy) < half;
      }
      if (clear) {
        const double t = (prev - half) / std::max(1e-6f, prev - v);
        end->y = y - dir + dir * t;
        end->x = CurveAt(c, meanY, end->y);
        return true;
      }
    }
    prev = v;
  }
  return false;
}

/// A track being followed down the image.
struct OpenTrack {
  std::vector<TrackPoint> points;
  int lastLine = 0;  ///< the scan line of its last point
};

/// Links the peaks of scan line `line` (at pixel row y) to the tracks
/// still open (hidden on no more than kMaxGapLines lines): each track
/// to the peak nearest where its last points carry it on, within
/// kLinkPx and kLinkShare of the rows between (or the lean, for a track
/// of one point), joined to it by unbroken ink; nearest pairs first.
/// A peak no track takes opens a track of its own.
void LinkScanLine(const InkImage& img, int line, int y, const std::vector<double>& peaks, double lean,
                  std::vector<OpenTrack>* tracks) {
  struct Pair {
    double off;
    size_t track, peak;
  };
  std::vector<Pair> pairs;
  for (size_t t = 0; t < tracks->size(); ++t) {
    const OpenTrack& o = (*tracks)[t];
    if (line - o.lastLine > kMaxGapLines) continue;
    const TrackPoint& last = o.points.back();
    const double dy = y - last.y;
    double predicted = last.x, tol = kLinkPx + lean * dy;
    double c[3], meanY;
    const size_t from = o.points.size() > kFitPoints ? o.points.size() - kFitPoints : 0;
    if (o.points.size() >= 2 && FitCurve(o.points, from, 1, c, &meanY)) {
      predicted = CurveAt(c, meanY, y);
      tol = kLinkPx + kLinkShare * dy;
    }
    const auto lo = std::lower_bound(peaks.begin(), peaks.end(), predicted - tol);
    for (auto it = lo; it != peaks.end() && *it <= predicted + tol; ++it)
      if (Joined(img, last, {*it, double(y)})) pairs.push_back({std::abs(*it - predicted), t, static_cast<size_t>(it - peaks.begin())});
  }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.off < b.off; });
  std::vector<bool> trackTaken(tracks->size(), false), peakTaken(peaks.size(), false);
  for (const Pair& p : pairs) {
    if (trackTaken[p.track] || peakTaken[p.peak]) continue;
    trackTaken[p.track] = peakTaken[p.peak] = true;
    (*tracks)[p.track].points.push_back({peaks[p.peak], double(y)});
    (*tracks)[p.track].lastLine = line;
  }
  for (size_t k = 0; k < peaks.size(); ++k)
    if (!peakTaken[k]) tracks->push_back({{{peaks[k], double(y)}}, line});
}

/// The rule that track `o` followed, with its ends; false where its
/// points stray from a smooth curve by more than kMaxBowResidualPx (a
/// chance chain of strokes) or fix no curve.
bool FinishTrack(const InkImage& img, const OpenTrack& o, RuleTrack* out) {
  double c[3], meanY;
  if (!FitCurve(o.points, 0, 2, c, &meanY)) return false;
  double square = 0;
  std::vector<float> levels;
  for (const TrackPoint& p : o.points) {
    const double d = p.x - CurveAt(c, meanY, p.y);
    square += d * d;
    levels.push_back(InkNear(img, p.x, static_cast<int>(p.y)));
  }
  if (std::sqrt(square / o.points.size()) > kMaxBowResidualPx) return false;
  std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
  const float level = levels[levels.size() / 2];
  RuleTrack t;
  t.points = o.points;
  t.hasTop = FindEnd(img, c, meanY, static_cast<int>(o.points.front().y), -1, level, &t.top);
  t.hasBottom = FindEnd(img, c, meanY, static_cast<int>(o.points.back().y), +1, level, &t.bottom);
  *out = std::move(t);
  return true;
}

}  // namespace

std::vector<RuleTrack> FollowRules(const InkImage& img) {
  std::vector<RuleTrack> out;
  if (img.width < kSmallestImagePx || img.height < kSmallestImagePx) return out;
  std::vector<OpenTrack> tracks;
  std::vector<float> row(img.width), sum(img.width);
  const double span = kScanShare * img.height, first = (img.height - span) / 2;
  const double step = span / kTrackLines;
  const double lean = std::tan(kTrackLeanDegrees * M_PI / 180);
  for (int line = 0; line < kTrackLines; ++line) {
    const int y = static_cast<int>(first + (line + 0.5) * step);
    LinkScanLine(img, line, y, Peaks(img, y, &row, &sum), lean, &tracks);
  }
  size_t longest = 0;
  for (const OpenTrack& o : tracks) longest = std::max(longest, o.points.size());
  for (const OpenTrack& o : tracks) {
    if (o.points.size() < std::max(kMinTrackPoints, static_cast<size_t>(kMinLengthShare * longest))) continue;
    RuleTrack t;
    if (FinishTrack(img, o, &t)) out.push_back(std::move(t));
  }
  std::sort(out.begin(), out.end(), [](const RuleTrack& a, const RuleTrack& b) {
    return a.points[a.points.size() / 2].x < b.points[b.points.size() / 2].x;
  });
  return out;
}

}  // namespace glyfrule
