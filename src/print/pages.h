// The character rows, the label line and the loop over pages.
#ifndef GLYFRULE_PRINT_PAGES_H_
#define GLYFRULE_PRINT_PAGES_H_

#include <cstdint>

#include "glyfrule/grid_metrics.h"
#include "glyfrule/job_settings.h"
#include "glyfrule/printer_port.h"
#include "setup/grid_layout.h"

namespace glyfrule {

/// Prints every page of the job (the first alone with firstPageOnly).
/// `settings` holds the label with its style suffixes already added.
/// Returns false on the first failed write; nothing after it is sent.
bool PrintAllPages(PrinterPort& port, const JobSettings& settings,
                   const GridMetrics& metrics);

/// Prints one page: its shift line, the grid, one row per character of
/// `page`, the label line and, for A4, the form feed that ends the page.
/// Returns false on a failed write.
bool PrintPage(PrinterPort& port, const JobSettings& settings,
               const GridMetrics& metrics, const PageRange& page);

/// Prints the label line of page `pageNumber` at y = 3000 in the
/// secondary font. Returns false on a failed write.
bool PrintLabelLine(PrinterPort& port, const JobSettings& settings,
                    const GridMetrics& metrics, uint8_t pageNumber);

}  // namespace glyfrule

#endif  // GLYFRULE_PRINT_PAGES_H_
