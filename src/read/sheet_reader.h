// Reading the widths off the scanned pages of one job.
#ifndef GLYFRULE_READ_SHEET_READER_H_
#define GLYFRULE_READ_SHEET_READER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "glyfrule/grid_metrics.h"
#include "glyfrule/job_settings.h"
#include "read/dot_frame.h"
#include "read/ink_image.h"
#include "read/registration.h"

namespace glyfrule {

/// One character's row, read or not.
struct CharacterReading {
  uint8_t code = 0;
  bool ok = false;
  int widthDots = 0;        ///< the ruler reading, whole dots
  double estimate = 0;      ///< dots, from the row's own evidence
  double confidence = 0;    ///< 0..1
  std::string reason;       ///< why it was not read, when !ok
  int page = 0;             ///< 1-based index of its page image
  int rowY = 0;             ///< baseline, dots
};

/// What was found on one page image.
struct PageFinding {
  GridSighting sighting;
  PageFit fit;
  DotFrame frame;  ///< fit.frame, where the page was registered
};

struct SheetReading {
  std::vector<CharacterReading> characters;  ///< in code order
  std::vector<PageFinding> pages;
  int unread() const;
};

/// Reads every character of the job from `pages`, the page images in
/// page order. A page that cannot be matched with the job (no grid, a
/// different ruler, the wrong number of rows, too coarse a scan) fails
/// the whole reading with `*error` = "page N: ..." and nothing read; a
/// single row that cannot be read is kept with its reason.
bool ReadSheet(const std::vector<const InkImage*>& pages, const JobSettings& settings,
               const GridMetrics& metrics, SheetReading* out, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_SHEET_READER_H_
