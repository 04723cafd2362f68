// The measuring grid of one page: rules and the scale along the top.
#ifndef GLYFRULE_PRINT_GRID_H_
#define GLYFRULE_PRINT_GRID_H_

#include <cstdint>

#include "glyfrule/grid_metrics.h"
#include "glyfrule/printer_port.h"

namespace glyfrule {

/// Sends the left edge, one rule per ruler unit from FirstUnit to
/// rulerTop, the scale, and leaves the printer in the primary font.
/// Returns false on the first failed write; nothing after it is sent.
bool DrawGrid(PrinterPort& port, const GridMetrics& metrics);

/// Sends the caption " Dots:" and a number at every fifth unit from
/// `firstUnit` to rulerTop, in the secondary font.
/// Returns false on the first failed write.
bool PrintScale(PrinterPort& port, const GridMetrics& metrics, uint16_t firstUnit);

}  // namespace glyfrule

#endif  // GLYFRULE_PRINT_GRID_H_
