// A picture of what the reader found, drawn over the scan.
#ifndef GLYFRULE_READ_OVERLAY_H_
#define GLYFRULE_READ_OVERLAY_H_

#include <string>
#include <vector>

#include "glyfrule/grid_metrics.h"
#include "read/ink_image.h"
#include "read/sheet_reader.h"

namespace glyfrule {

/// Grey levels the scan keeps in an overlay, from paper (white, its noise
/// included) to solid ink (black): enough to see the rules and glyphs by,
/// few enough that a 600-dpi scan packs into a small palette PNG (with the
/// four marks' colours, 4 bits a pixel; 16 levels made 3.1 MB of a page
/// with scanner noise, 4 make 1.5 MB).
inline constexpr int kOverlayGreyLevels = 4;

/// The overlay's size as a fraction of the scan's unless asked otherwise.
inline constexpr double kDefaultOverlayScale = 1.0;

/// Widest mark drawn, pixels: a frame of more pixels a dot than any scan
/// has draws its marks no wider.
inline constexpr int kMaxOverlayMarkWidth = 64;

/// A side of an overlay, pixels: the scan's `side` times `scale`, rounded,
/// and never below 1 pixel.
int OverlaySide(int side, double scale);

/// Writes `path` as a palette PNG of `img` scaled by `scale` (0 < scale
/// <= 1; 0.5 halves each side), OverlaySide of each side, its ink in
/// kOverlayGreyLevels greys. On a registered page it draws the unit rules
/// found (blue), the x = 0 edge (green), and for each row of `page` its end
/// and its reading (red; magenta with "?" where the row was not read), and
/// under the label line the fit's residual and, for a photo brought back
/// flat (the picture is then of the flat page), its view (green); a
/// page not registered has no frame to draw by and shows its scan only.
/// A mark that lies off the picture (a wild frame or row) is left out.
/// The file appears whole or not at all (WriteFileAtomically).
/// Fails with `*error` saying which file and why, a scale out of range
/// included.
bool WriteOverlay(const InkImage& img, const PageFinding& page, const GridMetrics& metrics,
                  const std::vector<CharacterReading>& rows, double scale,
                  const std::string& path, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_OVERLAY_H_
