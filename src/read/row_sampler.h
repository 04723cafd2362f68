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

/// Share of the columns a row's profile shows within its ink that stand
/// alone, between two it hides, at which the row is read again with them
/// paired (PairLoneColumns). Its ink is read between neighbouring columns
/// (InkAt), so a lone column pairs with nothing: where rules stand so
/// close that a scan's blur leaves one column between two masks (rules 4
/// dots apart), the copies are compared by the few columns that have a
/// neighbour, or by none. Under half, the pairs that stand hold most of
/// what the rules leave clear.
inline constexpr double kLoneColumnShare = 0.5;

/// What the rules may leave per sample in the neighbour a lone column is
/// paired with: as much as the space row's lone mark is read through
/// (the flank of a 1-dot rule blurred at 600 dpi holds about a tenth).
inline constexpr float kPairingFlankLimit = 0.4f;

/// Share of the columns `p` shows within [fromX, toX) dots that stand
/// alone, between two columns it hides. 0 where it shows none there.
double LoneColumnShare(const RowProfile& p, double fromX, double toX);

/// `clear` where each column it shows alone, between two it hides, gets
/// back the clearer of those two (the one where `residue`, per sample,
/// says the rules leave less) from `flanks`, the same lines read into the
/// rules' flanks with their share taken off (SampleInkedLines with a
/// flankLimit of kPairingFlankLimit), where `flanks` shows it. The columns
/// `clear` shows keep their ink, which `flanks` holds alike. Profiles of
/// one band, sample for sample; cannot fail.
RowProfile PairLoneColumns(const RowProfile& clear, const RowProfile& flanks, const RowProfile& residue);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_ROW_SAMPLER_H_
