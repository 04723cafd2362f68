// The measuring grid's dimensions, derived once from JobSettings.
#ifndef GLYFRULE_GRID_METRICS_H_
#define GLYFRULE_GRID_METRICS_H_

#include <cstdint>

namespace glyfrule {

struct GridMetrics {
  uint16_t pointDots = 0;    ///< point size in dots (1/300 inch)
  uint16_t rowLength = 0;    ///< copies per row = dots per ruler unit
  uint16_t rulerTop = 0;     ///< highest ruler unit drawn, a multiple of 5
  uint16_t lineHeight = 0;   ///< dots from one row to the next
  uint16_t rowsPerPage = 0;  ///< a full page holds rowsPerPage + 1 rows
  uint8_t pageCount = 0;     ///< pages of a complete run
};

}  // namespace glyfrule

#endif  // GLYFRULE_GRID_METRICS_H_
