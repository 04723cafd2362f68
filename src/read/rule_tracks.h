// The grid's rules followed down a page image, without the job: long,
// thin, dark lines that may lean, converge and bow, as a camera shows them.
#ifndef GLYFRULE_READ_RULE_TRACKS_H_
#define GLYFRULE_READ_RULE_TRACKS_H_

#include <vector>

#include "read/ink_image.h"

namespace glyfrule {

/// A point in image pixels; OpenCV's convention, pixel i's centre at i.
struct TrackPoint {
  double x = 0, y = 0;
};

/// One rule as it runs down the image.
struct RuleTrack {
  std::vector<TrackPoint> points;  ///< its centre on scan lines down the image, top first
  TrackPoint top, bottom;          ///< its ends, where its ink falls to half its level
  bool hasTop = false, hasBottom = false;
};

/// Follows every long dark line of `img` that runs within kTrackLeanDegrees
/// of the image's columns: its centre (the ink-weighted mean across it)
/// on kTrackLines scan lines, linked from line to line where it runs on
/// straight to within a pixel or two, and its two ends. Keeps the lines
/// that run over most of the longest one's length: the grid's rules, all
/// of one length on the sheet. Left to right by their middle. Empty where
/// the image shows none. Cannot fail.
std::vector<RuleTrack> FollowRules(const InkImage& img);

/// Scan lines FollowRules samples, and the lean it takes.
inline constexpr int kTrackLines = 64;
inline constexpr double kTrackLeanDegrees = 6;

}  // namespace glyfrule

#endif  // GLYFRULE_READ_RULE_TRACKS_H_
