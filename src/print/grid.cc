/*
 * Draws a page's grid in a fixed order: left edge, unit rules, then the numbers. The scale
 * switches the printer to the secondary font, and DrawGrid switches it back because the character
 * rows that PrintPage sends next do not select a font themselves.
 */
#include "print/grid.h"

#include "print/primitives.h"
#include "setup/grid_layout.h"

namespace glyfrule {

namespace {

uint16_t UnitX(const GridMetrics& metrics, unsigned unit) {
  return static_cast<uint16_t>(unit * metrics.rowLength);
}

}  // namespace

bool DrawGrid(PrinterPort& port, const GridMetrics& metrics) {
  const uint16_t firstUnit = FirstUnit(metrics);
  if (!MoveTo(port, 0, 0) || !SendShiftLine(port, kShiftIn) ||
      !DrawRule(port, 0, kLeftEdgeWidth))
    return false;
  for (unsigned u = firstUnit; u <= metrics.rulerTop; ++u)
    if (!DrawRule(port, UnitX(metrics, u), UnitRuleWidth(uint16_t(u)))) return false;
  return PrintScale(port, metrics, firstUnit) && SendShiftLine(port, kShiftIn);
}

bool PrintScale(PrinterPort& port, const GridMetrics& metrics, uint16_t firstUnit) {
  if (!SendShiftLine(port, kShiftOut) || !MoveTo(port, 0, 0) || !SendLine(port, " Dots:"))
    return false;
  for (unsigned u = firstUnit; u <= metrics.rulerTop; ++u) {
    // With firstUnit 3 and rulerTop 12, only units 5 and 10 get a number.
    if (u % 5 != 0) continue;
    if (!MoveTo(port, UnitX(metrics, u), 0) || !SendLine(port, NumberText(u, 1)))
      return false;
  }
  return true;
}

}  // namespace glyfrule
