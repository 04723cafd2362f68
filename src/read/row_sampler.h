// Column profiles of bands of the grid, sampled along the fitted axes.
#ifndef GLYFRULE_READ_ROW_SAMPLER_H_
#define GLYFRULE_READ_ROW_SAMPLER_H_

#include <vector>

#include "glyfrule/grid_metrics.h"
#include "read/dot_frame.h"
#include "read/ink_image.h"

namespace glyfrule {

/// Dots either way to which a sharp scan (a pixel a dot or finer) places
/// one edge of ink: where its blur crosses half its level, within half a
/// column.
inline constexpr double kEdgePlacedDots = 0.5;

/// Pixels per dot down to which a scan places an edge as a 300-dpi one
/// does (kEdgePlacedDots): a 300-dpi scan a little shrunk, down to about
/// 270 dpi, whose pixel is within a tenth of a dot.
inline constexpr double kSharpPixelsPerDot = 0.9;

/// The edge precision of samples a dot apart along a scan of
/// `pixelsPerDot` pixels per dot (> 0): kEdgePlacedDots down to
/// kSharpPixelsPerDot, half a pixel in dots on a coarser scan.
double EdgeDotsAt(double pixelsPerDot);

/// Ink of one character row, one sample per dot along the row.
/// `ink[i]` is the ink summed over the row's height at x = i - origin
/// dots; `valid[i]` is 0 where a rule lies and the ink means nothing.
struct RowProfile {
  std::vector<float> ink;
  std::vector<unsigned char> valid;
  int origin = 0;  ///< index of x = 0
  /// Dots either way to which one edge of ink is placed: half a dot where
  /// the scan has a pixel a dot or finer, half a pixel where it is
  /// coarser. Samples taken a dot apart from a coarser scan are
  /// interpolated, and interpolation places no edge more finely.
  double edgeDots = kEdgePlacedDots;

  double X(double index) const { return index - origin; }
};

/// The ink of row `p` at x dots, linear between its samples, in `*ink`.
/// Returns false, leaving `*ink` alone, where a rule or the profile's end
/// hides either sample.
bool InkAt(const RowProfile& p, double x, double* ink);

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

/// Frees the calling thread's store of band samples. SampleBand and
/// SampleInkedLines keep one store per thread from band to band, sized to
/// the largest band so far; a thread done with a page lets it go, so that
/// while it waits for its next page it holds no more than the pixel
/// budget counts. Cannot fail.
void ReleaseSampleStore();

}  // namespace glyfrule

#endif  // GLYFRULE_READ_ROW_SAMPLER_H_
