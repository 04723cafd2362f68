// The period of a row of repeated copies, from its column profile.
#ifndef GLYFRULE_READ_PERIOD_H_
#define GLYFRULE_READ_PERIOD_H_

#include <string>
#include <vector>

#include "read/row_sampler.h"

namespace glyfrule {

/// What a reason for a row left open or unread adds where the scan's
/// pixel is coarser than a dot (`edgeDots` above kEdgePlacedDots): the
/// scan's resolution, to the nearest 10 dpi, and that a finer one may
/// decide the row. Empty on a scan of a dot a pixel or finer.
std::string CoarseScanNote(double edgeDots);

/// What the row says about its character.
struct PeriodReading {
  bool ok = false;
  std::string reason;       ///< why not, when !ok
  bool hidden = false;      ///< !ok because rules hide where the row ends
  /// !ok because the rules leave most of the row's columns alone between
  /// their masks (kLoneColumnShare), or its comb pairs less than a copy's
  /// worth of them (kMinPairedCopies): its copies could not be compared.
  bool incomparable = false;
  double period = 0;        ///< dots from one copy to the next
  double confidence = 0;    ///< 0..1, how alike the copies are
  double uncertainty = 0;   ///< dots: how far off the period may be, from the row's own evidence
  /// Where the row cannot decide between whole-dot widths: those it leaves
  /// open, in order (with ok, the period stands but its rounding does not;
  /// without, not even the period). Empty where the width is decided.
  std::vector<int> candidates;
  /// Where the evidence bounds the period outright (a bar, whose end
  /// lies within half a dot, or somewhere under the rule that hides it,
  /// and whose glyph may stop short of its advance or run past it): the
  /// least and the most it can be, dots. Both 0 where it does not.
  double least = 0, most = 0;
  double inkStart = 0;      ///< x of the first ink, dots
  double inkEnd = 0;        ///< x just past the last ink, dots
  /// x just past the row's last run of ink, its blur included; a bar's
  /// inkEnd is where the bar itself ends, which may lie short of it.
  double inkReach = 0;
  /// Dots in the widest gap between the row's runs of ink (hairlines under
  /// the ink floor, which join runs, count in it).
  int widestGap = 0;
};

/// Reads the period of a row that holds `copies` copies of one glyph
/// (copies >= 2), starting at x = 0, in a font of `pointDots` dots (which
/// bounds the gap between copies). In steps, each failing with a reason:
///  1. The ink (FindInkChain): the chain of runs the copies make, parted
///     by paper, not by a hairline too faint to be a run; specks, dust
///     and faint runs that trail the row (kFaintRunShare) left out.
///     Fails where the row is blank.
///  2. The comb (SearchComb): the row against itself at the multiples of
///     every period its ink's extent allows. Fails where its copies do
///     not repeat alike, or where the rules leave most of its columns
///     alone between their masks (kLoneColumnShare), so that they cannot
///     be compared; rows of fewer than kFewCopies are then read at
///     whole-dot lags (ReadWholeDotLags).
///  3. A bar (IsEvenBar, ReadBar): copies that run together show no
///     period and are read from the bar's ends, from where its ink first
///     reaches half its level (not before x = 0) to where it ends; fails
///     where that end is no step down to the paper (kBarPastShare), or is
///     hidden under rules whose masks join (`hidden`, with the widths
///     left open).
///  4. The peak (PlacePeak): for a dozen copies or fewer, every pair of
///     copies pooled, for more the correlation at ever longer lags, to
///     the first copy against the last, fix the period to a small fraction
///     of a dot. Fails where the comb there pairs too little to compare
///     the copies (kMinPairedCopies, kMinPairedShare).
///  5. The fit (InkMisfit): the copies at that period must fit the ink
///     (the first within half a period of x = 0, the last beginning
///     inside the ink to kCopyEndSlack, the last ones as dark as the
///     others), and the row's end must be seen, not run on into columns
///     that show nothing for longer than any gap between copies.
///  6. The rivals (WeighRivals): the confidence is no more than the
///     margin by which the period beats the comb's best rival
///     (kRivalApartDots); where a rival, a broad top, or a peak a dot
///     either side matches within kRivalUndecidedMargin and rounds to
///     another width, the reading fails with the widths between as its
///     candidates (none beyond kMostRivalCandidates). A part of the
///     period (a half, a third) that matches within that margin, where
///     the ink past that part's copies shows none (a blot that
///     stretched the row) or lies hidden over more than any rule hides,
///     leaves the row unread.
/// Whole-dot rounding is the caller's (DecideWholeDots).
PeriodReading ReadPeriod(const RowProfile& p, int copies, int pointDots);

/// Dots the row's measured ink ends may lie beyond the copies' own: each
/// end is found where the blur crosses the ink floor, to about a dot, and
/// the last copy's ink must begin inside the row's ink to within this.
inline constexpr double kCopyEndSlack = 2;

/// Copies a row must hold for the copies'-worth gate (kMinPairedCopies)
/// and the half-dot spread of its edges over the span of its copies to
/// judge it. Two copies compare once, three in three pairs: their lags
/// pair at most a copy's worth of the ink, or little more, with no rule
/// at all, and over one or two periods edges found to half a dot place
/// the period to a quarter dot or worse, so the width would never be
/// decided. Such rows (sizes from 116 points up, rules 3 and 2 dots
/// apart) are judged by the share of their pairs the rules leave
/// (kMinPairedShare) and by how sharply their comb falls off its peak.
inline constexpr int kFewCopies = 4;

}  // namespace glyfrule

#endif  // GLYFRULE_READ_PERIOD_H_
