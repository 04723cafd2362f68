// Sheets drawn with Leptonica the way the printer lays them out, with
// box glyphs of known widths, and degraded the way a scanner degrades.
#ifndef GLYFRULE_TESTS_READ_SYNTHETIC_SHEET_H_
#define GLYFRULE_TESTS_READ_SYNTHETIC_SHEET_H_

#include <array>
#include <map>
#include <vector>

#include "glyfrule/grid_metrics.h"
#include "glyfrule/job_settings.h"
#include "image/pix_owner.h"
#include "setup/grid_layout.h"

namespace glyfrule::test {

/// Where DrawSheet puts the grid's (0, 0) on the paper, dots: the
/// printer's logical page origin on Letter.
inline constexpr int kSheetOriginX = 75, kSheetOriginY = 150;

/// The advance of every code, dots, that the drawn glyphs use.
std::map<int, int> SyntheticWidths(const GridMetrics& metrics);

/// Draws page `page` of the job at `zoom` pixels per dot (1 or 2), grey,
/// on Letter paper with the grid at the printer's place. Glyphs are
/// boxes: a stem and a foot that differ from code to code, some with
/// bearings that overhang; "_" runs together.
PixOwner DrawSheet(const GridMetrics& metrics, const PageRange& page, int zoom,
                   const std::map<int, int>& widths);

/// What a scan shows around the paper: the bed past it with the lid
/// open, a desk. The image grows by each side's band; where a side has
/// none, the frame cuts the turned paper there.
struct Surround {
  std::array<int, 4> bands{};  ///< pixels beyond the paper: top, right, bottom, left
  int grey = 0;                ///< its level (a grain's mean)
  int grainPixels = 0;         ///< 0: even; else a wood grain, stripes this far apart
  bool shown() const { return bands[0] || bands[1] || bands[2] || bands[3]; }
};

/// The grain's swing either side of its mean, grey levels.
inline constexpr int kGrainSwing = 35;

struct Degradation {
  double degrees = 0;   ///< rotation
  double scale = 1;     ///< resampling factor
  int blur = 0;         ///< half-width of a box blur, px
  double noise = 0;     ///< Gaussian noise, grey levels
  int jpegQuality = 0;  ///< 0: no JPEG round trip
  double scaleY = 0;    ///< resampling factor down the page; 0: as `scale`
  Surround surround{};  ///< the page is turned on it, before the scale
};

/// `pix` as a scanner would return it.
PixOwner Degrade(PIX* pix, const Degradation& d);

/// `pix` (8-bit grey) lit by a flatbed's lamp that dims towards the
/// page's foot: a 3 x 3 field of brightness, the paper down to grey 175
/// along the bottom, smoothed over the page and multiplying every pixel.
/// Apply it before Degrade, as the lamp lights the page before the
/// scanner's blur, noise and JPEG.
PixOwner LitUnevenly(PIX* pix);

}  // namespace glyfrule::test

#endif  // GLYFRULE_TESTS_READ_SYNTHETIC_SHEET_H_
