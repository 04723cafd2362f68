// A picture of what the reader found, drawn over the scan.
#ifndef GLYFRULE_READ_OVERLAY_H_
#define GLYFRULE_READ_OVERLAY_H_

#include <string>
#include <vector>

#include "glyfrule/grid_metrics.h"
#include "read/ink_image.h"
#include "read/sheet_reader.h"

namespace glyfrule {

/// Writes `path` as a PNG of `img` with the unit rules found (blue), the
/// x = 0 edge (green), and for each row of `page` its end and its reading
/// (red; magenta with "?" where the row was not read). The file is
/// written under a temporary name in the same folder and renamed into
/// place. Fails with `*error` saying which file and why.
bool WriteOverlay(const InkImage& img, const PageFinding& page, const GridMetrics& metrics,
                  const std::vector<CharacterReading>& rows, const std::string& path,
                  std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_OVERLAY_H_
