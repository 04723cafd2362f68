// The printer state machine: cursor, margins, pages and the two fonts of
// a PCL 5 printer. Takes tokenizer events and draws through a PageDevice.
#ifndef GLYFRULE_RENDER_PRINTER_H_
#define GLYFRULE_RENDER_PRINTER_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/page_device.h"
#include "render/page_geometry.h"
#include "render/pcl_tokenizer.h"

namespace glyfrule {

/// One character as the printer put it down.
struct PlacedCharacter {
  int page = 0;             ///< 1-based: the page under way
  unsigned char code = 0;
  double x = 0, y = 0;      ///< its origin on the baseline, dots from the paper's top-left corner
  double advance = 0;       ///< dots the cursor moved by after it
};

/// Settings of a run that the stream cannot change.
struct PrinterSetup {
  PageGeometry page = GeometryOf(Paper::kLetter);
  /// Move by exact advances, not by advances rounded to the unit of measure.
  bool fractionalAdvance = false;
  /// A stream that would end more pages than this stops there; 0 sets no
  /// limit. A run of form feeds is cheap to send and costly to render.
  int maxPages = 0;
  /// When set, every character printed is added here, in order.
  std::vector<PlacedCharacter>* placements = nullptr;
};

/// What a run of the printer leaves behind.
struct PrinterReport {
  int pages = 0;
  /// The stream wanted more than PrinterSetup::maxPages pages; the rest of
  /// it was not run.
  bool stoppedAtPageLimit = false;
  /// The font of the measured rows: the primary font that printed the first
  /// character while the primary font was in use; when none did, the primary
  /// font in force at the end. -1 when it could not be loaded.
  int measuredFont = -1;
  FontRequest measuredRequest;
  /// Skipped sequences and bytes, by name ("ESC&l#O", "HT", ...), with counts.
  std::map<std::string, int> skipped;
  /// The first page size (ESC&l#A) the stream asked for that is not the
  /// paper loaded; its pages were still rendered on the loaded paper, as a
  /// printer without that paper prints them.
  std::optional<Paper> otherPaperAsked;
  /// On paper other than Letter, a job that chose no page size went on
  /// drawing on a page after a line feed where a Letter page would have
  /// ended, above that line: pages that a Letter printer separates by
  /// the perforation skip print over each other here.
  bool pagesRanTogether = false;
};

/// The state of a printer between events; PrinterState() is the state at
/// power-up (ESC E).
struct PrinterState {
  double x = 0;              ///< cursor, PCL units from the PCL origin
  double y = 0;
  double unit = 1;           ///< dots per PCL unit (ESC&u#D; 1 at 300 units an inch)
  int unitsPerInch = kDefaultUnitsPerInch;  ///< ESC&u#D: characters advance by whole units
  double vmi = 50;           ///< line spacing, dots (6 lines per inch)
  double topMargin = 150;    ///< from the top of the logical page
  double textBottom = 3000;  ///< end of the text length below the top margin, dots
  bool textLengthSet = false;  ///< ESC&l#F set textBottom, not the paper's default
  bool perforationSkip = true;
  bool pageSizeSet = false;  ///< the stream chose a page size (ESC&l#A)
  /// y of the line feed that would have ended this page on Letter; -1 when
  /// there was none.
  double letterBreakY = -1;
  double rectWidth = 0;      ///< ESC*c A/H
  double rectHeight = 0;     ///< ESC*c B/V
  double pattern = 0;        ///< ESC*c G: shading percent
  FontRequest request[2];    ///< primary, secondary
  int font[2] = {-1, -1};    ///< loaded handles, -1 until needed
  bool fontDirty[2] = {true, true};
  bool shiftedOut = false;   ///< SO: the secondary font prints
  double lastEscapement = 0; ///< for BS
  bool marked = false;       ///< the page holds a mark
};

/// The state right after a reset on `page`: cursor on the first line
/// (0.75 line below the top margin), default fonts and margins.
PrinterState ResetState(const PageGeometry& page);

/// Runs the whole `stream` through the printer, drawing on `device`, and
/// ends the last page if it holds a mark. Never fails: what it cannot do is
/// skipped and counted in the report.
PrinterReport RunPrinter(std::string_view stream, const PrinterSetup& setup, PageDevice& device);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_PRINTER_H_
