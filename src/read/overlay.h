// A picture of what the reader found, drawn over the scan.
#ifndef GLYFRULE_READ_OVERLAY_H_
#define GLYFRULE_READ_OVERLAY_H_

#include <string>
#include <vector>

#include "glyfrule/grid_metrics.h"
#include "read/ink_image.h"
#include "read/sheet_reader.h"

namespace glyfrule {

/// Grey levels the scan keeps in an overlay: enough to see the rules and
/// glyphs by, few enough that a 600-dpi page packs into a small palette
/// PNG.
inline constexpr int kOverlayGreyLevels = 16;

/// The overlay's size as a fraction of the scan's unless asked otherwise.
inline constexpr double kDefaultOverlayScale = 1.0;

/// Writes `path` as a palette PNG of `img` scaled by `scale` (0 < scale
/// <= 1; 0.5 halves each side), in kOverlayGreyLevels greys, with the unit
/// rules found (blue), the x = 0 edge (green), and for each row of `page`
/// its end and its reading (red; magenta with "?" where the row was not
/// read). The file appears whole or not at all (WriteFileAtomically).
/// Fails with `*error` saying which file and why, a scale out of range
/// included.
bool WriteOverlay(const InkImage& img, const PageFinding& page, const GridMetrics& metrics,
                  const std::vector<CharacterReading>& rows, double scale,
                  const std::string& path, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_OVERLAY_H_
