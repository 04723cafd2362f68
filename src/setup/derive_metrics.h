// The grid's dimensions from the point size.
#ifndef GLYFRULE_SETUP_DERIVE_METRICS_H_
#define GLYFRULE_SETUP_DERIVE_METRICS_H_

#include <cstdint>

#include "glyfrule/grid_metrics.h"
#include "glyfrule/job_settings.h"

namespace glyfrule {

/// Computes every field of GridMetrics from `settings` in unsigned 16-bit
/// arithmetic. A given row length (settings.rowLength > 0) is used as it
/// stands. Expects a point size of 1..218 (CheckSettings); cannot fail.
GridMetrics DeriveMetrics(const JobSettings& settings);

/// x / d rounded away from zero unless exact. d must not be 0 and the
/// truncated quotient must fit 16 bits.
int16_t CeilDiv(double x, int16_t d);

}  // namespace glyfrule

#endif  // GLYFRULE_SETUP_DERIVE_METRICS_H_
