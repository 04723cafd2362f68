// A row's reading: its period read from its profile, and read again in
// other bands, or in the rules' flanks, where what its band showed could
// not be read.
#ifndef GLYFRULE_READ_ROW_READER_H_
#define GLYFRULE_READ_ROW_READER_H_

#include "glyfrule/grid_metrics.h"
#include "read/dot_frame.h"
#include "read/ink_image.h"
#include "read/period.h"
#include "read/row_sampler.h"

namespace glyfrule {

/// Flank limit (the rules' share of a column, 0..1) up to which a row is
/// read in the rules' flanks, their share taken off, where the columns
/// clear of them show too little: the space row's lone end mark, which
/// may hide in a flank, and rows whose rules stand so close that a scan's
/// blur leaves their copies nothing to be compared by. Beyond it the
/// glyph's share is too small a part of the sample to be told from the
/// rule's noise.
inline constexpr float kFlankReadLimit = 0.4f;

/// The flank limit the rows of a sheet of `m` are sampled with:
/// kFlankLimit, but for rows of fewer than kFewCopies copies, whose rules
/// stand 3 or 2 dots apart and leave no column clear of their blur in a
/// scan of 600 dpi, kFlankReadLimit: read in the flanks from the start,
/// or a blurred scan shows no ink of them at all. Cannot fail.
float RowFlankLimit(const GridMetrics& m);

/// The reading of one character's row from `p`, its profile sampled in
/// `band` (residue `residue` taken off) on `img` through `f`, and where
/// that reads nothing, the re-reads that may read it, each in its turn
/// until one does (see the list in the .cc): between the lines nearest
/// the row (`near`, see PageBands::nearBands) where its band took in a
/// neighbour's accents or descenders past a paper line as faint as the
/// one it was parted at; reaching further below and then above the
/// baseline `rowY` (dots) for a lone "_" or "`" that the line between
/// rows of big glyphs cut off; and in the rules' flanks (kFlankReadLimit)
/// where their masks left its copies incomparable. Cannot fail: a row
/// that no re-read reads comes back with its first reading's reason.
PeriodReading ReadRow(const InkImage& img, const DotFrame& f, const GridMetrics& m, const BandSpec& band,
                      const BandSpec& near, const RowProfile& residue, const RowProfile& p, int rowY);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_ROW_READER_H_
