// Column profiles of bands of the grid, sampled along the fitted axes.
#ifndef GLYFRULE_READ_ROW_SAMPLER_H_
#define GLYFRULE_READ_ROW_SAMPLER_H_

#include "glyfrule/grid_metrics.h"
#include "read/dot_frame.h"
#include "read/ink_image.h"
#include "read/period.h"

namespace glyfrule {

/// Which dots a band's profile covers and what it leaves out.
struct BandSpec {
  int yTop = 0, yBottom = 0;  ///< dots, [yTop, yBottom)
  int xFrom = -4, xTo = 2400;  ///< dots, [xFrom, xTo)
};

/// What the rules may leave per sample in a column that still counts.
inline constexpr float kFlankLimit = 0.03f;

/// Sums the ink of each dot column x of `band`, one sample per dot in x
/// and y, with the dots of `metrics`' rules (and the left edge) marked
/// invalid. `residue`, when given, is what the rules leave per sample in
/// each column of a band without text (SampleBand on such a band divided
/// by its height): columns where they leave more than kFlankLimit of
/// solid ink are invalid (the fit of the page places a flank only so
/// well), and elsewhere their share is taken off. Samples off the image
/// are invalid. A `flankLimit` above kFlankLimit reads into the rules'
/// flanks (see SampleInkedLines).
RowProfile SampleBand(const InkImage& img, const DotFrame& frame, const GridMetrics& metrics,
                      const BandSpec& band, const RowProfile* residue, float flankLimit = kFlankLimit);

/// Like SampleBand with `residue`, but sums only the lines of `band` that
/// the row inks (and a few beside them for blur), since every blank line
/// adds what the residue misses of a rule's flank there. `*used`, when
/// given, receives the lines summed; a band without ink is summed whole.
/// A `flankLimit` above kFlankLimit reads into the rules' flanks, which
/// the fewer lines make bearable where a mark stands alone.
RowProfile SampleInkedLines(const InkImage& img, const DotFrame& frame, const GridMetrics& metrics,
                            const BandSpec& band, const RowProfile& residue, BandSpec* used,
                            float flankLimit = kFlankLimit);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_ROW_SAMPLER_H_
