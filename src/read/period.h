// The period of a row of repeated copies, from its column profile.
#ifndef GLYFRULE_READ_PERIOD_H_
#define GLYFRULE_READ_PERIOD_H_

#include <string>
#include <vector>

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

/// What a reason for a row left open or unread adds where the scan's
/// pixel is coarser than a dot (`edgeDots` above kEdgePlacedDots): the
/// scan's resolution, to the nearest 10 dpi, and that a finer one may
/// decide the row. Empty on a scan of a dot a pixel or finer.
std::string CoarseScanNote(double edgeDots);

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
/// bounds the gap between copies). Uses the ink extent to bound the
/// period, the correlation at the small multiples to pick it, and then,
/// for a dozen copies or fewer, every pair of copies pooled, for more the
/// correlation across the whole row (first copy against last), to fix it
/// to a small fraction of a dot. Copies that run together are read from
/// where the row's ink first reaches half its level (not before x = 0) to
/// where it ends; the sheet's rules stand every `copies` dots, so a
/// row that ends under rules whose masks join cannot say at which. The
/// row's runs of ink are parted by paper, not by a hairline too faint to
/// be a run (the bar of a "+" beside a stem ten times as dark). Faint
/// runs that trail the row (kFaintRunShare) are not its copies. Fails
/// with a reason when the row has no ink, when its ink does not look like
/// `copies` copies (or the rules leave most of its columns alone, see
/// kLoneColumnShare, or its comb at the period pairs less than
/// kMinPairedCopies, so that they cannot be compared), or when its end
/// is hidden that way; when the copies at
/// the period found do not fit the ink (the first starts within half a
/// period of x = 0, the last must begin inside the ink, to kCopyEndSlack,
/// and the last ones carry at least kWeakestCopyShare of the others'
/// ink); when a bar's end is no step down to the paper (kBarPastShare);
/// or when the ink runs on into columns that show nothing for longer than
/// any gap between copies, so that its end is not seen. Its confidence is
/// no more than the margin by which the period beats the comb's best
/// rival (kRivalApartDots); where that rival rounds to another width and
/// the margin is under kRivalUndecidedMargin, it fails with the widths
/// from the one to the other as its candidates (none beyond
/// kMostRivalCandidates); so too where, for a dozen copies or fewer, the
/// comb's top is so broad that periods kRivalApartDots or more from the
/// best match within that margin (kTopWalkDots), with the widths the top
/// spans; and so too where the comb peaks a dot either side of the best
/// (kNeighbourReachDots), on a narrow peak of its own that a dip too
/// shallow for a rival's parts from it, and matches within that margin:
/// rules close enough to hide every edge where that lag mismatches.
PeriodReading ReadPeriod(const RowProfile& p, int copies, int pointDots);

/// A reading's whole-dot width, when its evidence decides it: a printer
/// moves by whole dots, so the width is the contract. Where the reading
/// has bounds (least, most), they decide: where both round to one whole
/// dot, that is the width; else every width they round to is left open
/// as its candidates (its period stands), and where that is more than
/// kMostRivalCandidates, the row is not read. Without bounds, a period
/// that lies within kUndecidedSpread uncertainties of a half dot leaves
/// the two widths either side open. Either way the reason says so. A
/// reading whose width stands keeps it, its confidence lowered by
/// kConfidenceLostPerDotOff for each dot it lies off. Readings not ok,
/// or with candidates already, are left alone.
void DecideWholeDots(PeriodReading* reading);

/// Confidence a whole-dot width loses for each dot its period lies off
/// that whole dot: a printer that moves by whole dots shows its rows
/// within a few hundredths of one, so a row a tenth or more off is a
/// fractional advance, whose rounding is the nearer to chance the nearer
/// it lies to a half, or a row that dust or hidden edges pulled. At 1.5,
/// no row a fifteenth of a dot or more off keeps a confidence of 0.9.
inline constexpr double kConfidenceLostPerDotOff = 1.5;

/// How many uncertainties from a half dot a period must lie for its
/// whole-dot width to be decided: two, so that about one reading in
/// forty of those that lie that near is left open rather than rounded
/// the wrong way.
inline constexpr double kUndecidedSpread = 2.0;

/// How the comb's own search weighs the period it picked. Where the
/// rules stand close and hide much of each copy, or what their flanks
/// leave lines up with itself at whole multiples of their spacing, the
/// comb holds other peaks, some narrow, and a little noise or shading
/// moves the highest from one to another: a row read at a rival period
/// reads as alike as the right one. So the period is only as sure as
/// it beats its best rival: the margin 1 - (1 - best) / (1 - rival), the
/// share of what the rival leaves unmatched that the best matches, which
/// is 1 with no rival and 0 for a tie. It caps the confidence.
///
/// A rival is a peak of the comb at least kRivalApartDots from the period
/// read (nearer, it is the same peak's shoulder, and the same width or
/// the next), which stands out of the comb by at least kRivalProminence
/// of the comb's swing over the search (less is a ripple of noise on the
/// slope of a peak, not another way the copies line up).
inline constexpr double kRivalApartDots = 0.5;   ///< dots
inline constexpr double kRivalProminence = 0.05;  ///< share of the comb's swing
/// Margin (a share, 0..1) under which a rival that rounds to another
/// width leaves the width open, every whole dot from the one to the
/// other: the best then leaves over three quarters of what the rival
/// leaves unmatched, and which of two peaks so near alike comes out on
/// top is the scan's noise, shading and flanks, not the copies' spacing.
inline constexpr double kRivalUndecidedMargin = 0.25;
/// Dots either side of the period a dot off the best within which the
/// comb's highest is sought, and the step it is sought in: a spacing a
/// dot off whose masks hide its mismatches peaks where the copies' ink
/// stands on whole dots, which the best, a fraction off, need not.
inline constexpr double kNeighbourReachDots = 0.25;
inline constexpr double kNeighbourStepDots = 0.01;
/// Share left unmatched under which copies match at a period as well as
/// they can: the rounding of the sums, not a mismatch (the comb is flat
/// to a millionth where the copies' telling edges all lie under rules).
inline constexpr double kCombFlat = 1e-6;
/// Dots a sample may stand off where the copies' spacing puts it, on a
/// page registered as well as a clean one is (a residual of a few
/// hundredths of a dot): what a copy a dot off that shows no mismatch
/// still leaves unmatched, so it matches as well as the best.
inline constexpr double kSampleSlipDots = 0.05;
/// Widths such an open reading lists at most; where the two peaks lie
/// further apart, the row is not read: a longer list tells no more.
inline constexpr int kMostRivalCandidates = 5;
/// Where the copies' telling edges lie under rules in nearly every copy
/// (an advance near a multiple of the heavy rules' spacing, with the
/// copies running together between them), the comb's top is neither
/// flat nor a peak beside another but broad: periods a dot or more from
/// the best match nearly as well. A period on that top, kRivalApartDots
/// or more from the best, that the best beats by under
/// kRivalUndecidedMargin is a rival like a separate peak, and leaves the
/// widths between open. The top is walked in steps of this many dots.
inline constexpr double kTopWalkDots = 0.05;

/// Share of the peak of a row's typical run of ink (the median of its
/// runs) below which runs that trail the row are taken for ink past its
/// end, not for its last copy: one row's copies are inked alike, and what
/// neighbouring rows or a flatbed's shading leave there is a fraction as
/// dark.
inline constexpr float kFaintRunShare = 0.3f;

/// A bar (copies that run together) is read from where its ink ends, so
/// that end must be a step down to the paper: past the blur of its edge
/// (kBarEdgeDots), over the next kBarPastPoints of the font's size (at
/// least kBarPastMinDots), the ink must average under kBarPastShare of
/// the bar's own level. Paper, with the residue taken off, is within
/// noise of none; a row whose ink fades along its length (a flatbed's
/// falling light) leaves a third or more of the level there, and its end
/// is only where it sank below the floor; a neighbouring row's glyphs that
/// reach into the band leave more.
inline constexpr int kBarEdgeDots = 1;
/// Share of an em by which a bar's glyph may stop short of its advance
/// (kBarShortEm) or run past it (kBarPastEm): the bar ends where the last
/// copy's ink does, and where the first copy's ink reaches x = 0, where
/// the printer clips whatever lies left of it, the row cannot show how
/// the glyph sits in its cell (a bar whose start shows is read from it).
/// An italic's underscore sits
/// under its slanted letters, shifted left by up to about 0.06 em, so
/// that its ink stops that far short; an upright one that joins its
/// neighbours by overlapping them runs past by as much as 0.05 em. Each a
/// little wider than those. The bar's period is bounded by these over its
/// copies, which at large sizes, few copies a row, spans several widths,
/// and at small ones none.
inline constexpr double kBarShortEm = 0.08;
inline constexpr double kBarPastEm = 0.06;
/// Dots either way a bar's end is placed to: in the open, where its blur
/// crosses half its level, within half a column; under a rule, as far
/// beyond the last solid column or the first the rule leaves.
inline constexpr double kBarEndDots = 0.5;
inline constexpr double kBarPastPoints = 0.5;
inline constexpr int kBarPastMinDots = 4;
inline constexpr double kBarPastShare = 0.15;

/// Dots of a rule's mask that may hide a bar's end where the bar is read
/// from its ink: a light rule and its flank hide one or two columns, over
/// which a straight line bridges a slanted end's ramp, or a step's blur,
/// to under a column's ink (a 1/n dot of period at most); a heavy rule's
/// mask hides how much ink lies under it.
inline constexpr int kBarBridgeDots = 2;

/// Dots the row's measured ink ends may lie beyond the copies' own: each
/// end is found where the blur crosses the ink floor, to about a dot, and
/// the last copy's ink must begin inside the row's ink to within this.
inline constexpr double kCopyEndSlack = 2;

/// Share of the ink the mean of a row's copies puts in a copy's visible
/// columns that its last copies must carry, pooled, unless a copy before
/// them carries as little. Rules hide the same columns of a
/// copy and of the mean alike, and a scan's shading or thinning changes
/// the ink along one row by far less; ink past the row's end that passed
/// for copies (a neighbouring row's glyphs reaching into the band, a
/// flatbed's shading, specks) carries a fraction of it.
inline constexpr double kWeakestCopyShare = 0.5;

/// Copies the weak tail must hold: in small type one copy is a few
/// pixels, and noise, resampling or a rule's flank thin a single one by
/// half, where ink past the row's end thins every copy that lies there.
inline constexpr int kWeakTailCopies = 2;

/// Share of the mean copy's ink that must lie in a copy's visible columns
/// for that copy to be judged: a narrow glyph can lie nearly all under a
/// rule, and what shows of it says little.
inline constexpr double kCopySeenShare = 0.25;

/// Share of the columns a row's profile shows within its ink that stand
/// alone, between two it hides, at which a row whose copies the comb
/// cannot match is said to show too little to compare them by, rather
/// than to be unlike. A profile is read between neighbouring columns
/// (InkAt), so a lone column pairs with nothing: where rules stand so
/// close that a scan's blur leaves one column between two masks (rules 4
/// dots apart), the comb compares the copies by the few columns that
/// have a neighbour, or by none. Under half, the pairs hold most of what
/// the rules leave clear.
inline constexpr double kLoneColumnShare = 0.5;

/// Copies' worth of samples (the samples one copy shows, on average)
/// under which the comb of a row of a dozen copies or fewer, at the
/// period found, says nothing: its lags together then match less than
/// one copy against another. Rules every 4 dots in a stretched 300-dpi
/// scan can leave a fifth of a copy's worth, and a comb of nine pairs
/// that agree by chance read a period 7 dots off at a confidence of 1.
/// The same rows scanned sharp pair one and a half copies' worth or more,
/// and blurred 600-dpi scans of rules 6 dots apart (72 points) two or
/// more.
inline constexpr double kMinPairedCopies = 1;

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

/// Share of the pairs a row of fewer than kFewCopies copies would compare
/// with no rule standing that its comb must still compare at its period:
/// rules 3 dots apart, a scan's blur on their flanks, leave a third of
/// the columns or more, each compared with the column a period on that
/// is clear as often, so a tenth or more of the pairs; a comb of fewer
/// compares slivers of edges that agree by chance.
inline constexpr double kMinPairedShare = 0.08;

/// Share (0..1) of the columns `p` shows within [fromX, toX) dots that
/// stand alone, between two columns it hides (or its ends). 0 where it
/// shows none there.
double LoneColumnShare(const RowProfile& p, double fromX, double toX);

/// One glyph's column profile, `length` dots from x = 0, as the mean of
/// the `copies` copies of row `p` at `period` dots apart (linear
/// interpolation between samples). A column is valid where any copy shows
/// it, so the rules that hide parts of single copies leave no hole.
RowProfile FoldCopies(const RowProfile& p, double period, int copies, int length);

/// `p` with every run of hidden samples that valid ones bound on both
/// sides filled in, linear between the two. A template folded from a
/// row's copies is hidden only where a rule covered the same columns of
/// every copy; left hidden, a placement that lays the hole over the
/// row's ink explains less of it than one that lays ink over ink, and
/// loses to a placement a rule's pitch off (a 70-point end mark read
/// 6 dots late). Cannot fail; the ends stay as they are.
RowProfile BridgeHoles(const RowProfile& p);

/// Where a template (one glyph's profile, `tmpl`) stands in `row`, which
/// holds it once among noise: the shift in dots that carries the template
/// onto the row, to 1/20 dot. The placement chosen is the one that
/// explains the most of the row's ink. `*score` (0..1) is the agreement of
/// template and row where both show, scaled down as the best placement
/// elsewhere comes near this one. Returns false when no placement explains
/// any ink.
bool LocateTemplate(const RowProfile& tmpl, const RowProfile& row,
                    double* shift, double* score);

/// Where a lone mark like `tmpl` stands in a row, from two profiles of it:
/// `clear`, which drops the columns beside the rules, and `flanks`, which
/// keeps them with the rules' share taken off. The clear reading stands
/// where it scores 0.5 or more and `flanks` puts the mark within a dot of
/// it too, or where it scores 0.9 or more (a speck clear of the rules can
/// pass for a mark they hide, but matches it only roughly); a clear
/// reading below that, which the flanks put elsewhere, reads nothing;
/// one of 0.9 or more that the flanks place within the mark's width of
/// it, and fit closer, gives way to the flanks' placement (rules leave
/// the clear columns slivers of a large mark, and the placement that
/// lines up the most slivers is not the one that fits them best).
/// Where nothing clear scores 0.5, the flanks' reading, where it scores
/// 0.5 or more. The template's holes are bridged first (BridgeHoles).
/// Returns false, leaving `*shift` and `*score` alone, when neither
/// stands.
bool LocateEndMark(const RowProfile& tmpl, const RowProfile& clear, const RowProfile& flanks,
                   double* shift, double* score);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_PERIOD_H_
