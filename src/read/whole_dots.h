// Whole-dot rounding: a printer moves by whole dots, so a row's period
// becomes a whole-dot width where its evidence decides one, and the job's
// rows together say whether the printer moves by whole dots at all.
#ifndef GLYFRULE_READ_WHOLE_DOTS_H_
#define GLYFRULE_READ_WHOLE_DOTS_H_

#include <string>
#include <vector>

#include "read/period.h"

namespace glyfrule {

struct CharacterReading;

/// Widths such an open reading lists at most; where the two peaks lie
/// further apart, the row is not read: a longer list tells no more.
inline constexpr int kMostRivalCandidates = 5;

/// Lists the whole-dot widths `from` to `to` in `*candidates`, where
/// they number fewer than kMostRivalCandidates + 1 (to - from under
/// kMostRivalCandidates); a longer list tells no more, so none is listed
/// then. Returns whether they were listed.
bool ListWidths(int from, int to, std::vector<int>* candidates);

/// A reading's whole-dot width, when its evidence decides it: a printer
/// moves by whole dots, so the width is the contract. Where the reading
/// has bounds (least, most), they decide: where both round to one whole
/// dot, that is the width; else every width they round to is left open
/// as its candidates (its period stands), and where that is more than
/// kMostRivalCandidates, the row is not read. Without bounds, a period
/// that lies within kUndecidedSpread uncertainties of a half dot leaves
/// the two widths either side open. Either way the reason says so. A
/// reading whose width stands keeps it, its confidence lowered by
/// kConfidenceLostPerDotOff for each dot it lies off. A period under
/// kLeastWholeWidthDots is not read. Readings not ok, or with candidates
/// already, are left alone.
void DecideWholeDots(PeriodReading* reading);

/// The narrowest period a row is read at, dots: the pen moves by whole
/// dots, and a period under one offers 0 among its widths, which no
/// printed character has; it is ink read as copies that are not there.
inline constexpr double kLeastWholeWidthDots = 1;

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

/// Pixels per dot, as captured (450 dpi), under which the rules of a row
/// of fewer than kFewCopies copies leave it no clear column: they stand
/// 3 or 2 dots apart, and a scan's blur, a pixel beside each rule, leaves
/// the 2 dots between rules 3 apart no pixel clear of it under 1.5 pixels
/// a dot. What such a row shows between its rules is then partly what
/// the rules leave there, and its period can come out a dot or two off.
inline constexpr double kFewCopiesPixelsPerDot = 1.5;

/// Pixels of the capture by which, under kFewCopiesPixelsPerDot, the lag
/// between the first copy and the last may come out off: what the
/// residue misses of the rules, or takes off a copy's own edges, differs
/// from copy to copy (each stands over the rules at another phase), and
/// the edges that tell one spacing from another can hide under the masks
/// alike at spacings up to a unit apart, since the rules repeat every
/// unit. Rows of 3 and 2 copies, 116 to 218 points, three families,
/// whole-dot and fractional printers, captured at 200 to 400 dpi in the
/// benchmark's ways, read lags up to 6 pixels off (3 copies at 200 dpi
/// matching 4.5 dots from the truth, at 240 dpi 2.6, at 300 dpi 2.5, many
/// at a confidence of 0.9 or more); this leaves a third above that. So no
/// such row's width is given or left open between a few below 450 dpi:
/// the reason says between which widths it lies.
inline constexpr double kBlurredLagPixels = 8.0;

/// Dots the period of a row of `copies` copies (2 or more), scanned at
/// `pixelsPerDot` pixels a dot as captured (> 0), may lie off under the
/// rules' blur: kBlurredLagPixels over the copies' span, (copies - 1)
/// periods. 0 at kFewCopiesPixelsPerDot and over, or with kFewCopies
/// copies or more.
double BlurredPeriodDots(int copies, double pixelsPerDot);

/// Holds `*r`, a row of `copies` copies scanned at `pixelsPerDot` pixels a
/// dot as captured, to what the rules' blur lets it decide, where
/// BlurredPeriodDots is not 0 (else leaves it alone). Every whole-dot
/// width within that reach of its reading stays a candidate: of its
/// period, of its bounds (least, most) where it has them, of the
/// candidates it left open already. Where one remains, its width stands
/// (as read, or now decided); where a few (kMostRivalCandidates), they are
/// left open; where more, or where the row gave no period, it is not read.
/// The reason of a row not decided names the resolution and the one that
/// decides it (FewCopiesScanNote). Cannot fail.
void HoldToScanBlur(PeriodReading* r, int copies, double pixelsPerDot);

/// What a reason adds for a row of `copies` copies scanned at
/// `pixelsPerDot` as captured, under kFewCopiesPixelsPerDot: the scan's
/// resolution (to the nearest 25 dpi), that its rules blur together, and
/// the resolution that parts them: that it may decide the row, or, for a
/// `page` that could not be read at all, to scan it so. Empty at or over
/// kFewCopiesPixelsPerDot.
std::string FewCopiesScanNote(int copies, double pixelsPerDot, bool page);

/// A printer moves either by whole dots for every character or by
/// fractions of a dot for every one. Where the job's rows say whole dots
/// (the middle of their distances from a whole dot is under
/// kWholeDotJobSpread), a row that reads well off a whole dot (by more
/// than kOffWholeDot and kUndecidedSpread of its uncertainties) has been
/// misled, by copies that overlap or rules that hide them: its width is
/// left open between the whole dots either side, and its confidence is
/// no more than kOffWholeDotConfidence. Rows that decide nothing (bars,
/// widths already open) neither count nor change. The space, read from
/// one mark, is held first to where its mark stands: where the rows
/// stand on whole dots by their own uncertainties, it is not read when
/// that mark is off a whole-dot place (kSpaceMarkSlackDots). There, too,
/// a row whose bounds (least, most) left its width open, or spanned too
/// many widths to be read, has only the whole dots between its bounds
/// left: given where one is, open where a few are (kMostRivalCandidates).
void CheckWholeDotSteps(std::vector<CharacterReading>* characters);

/// What makes a job's rows say whole dots: half of them read within this
/// many dots of a whole dot, and at least kWholeDotJobRows of them do.
inline constexpr double kWholeDotJobSpread = 0.05;
inline constexpr int kWholeDotJobRows = 20;
/// Dots off a whole dot that a row of a whole-dot job may read, beyond
/// its own uncertainty, and still be taken at its word.
inline constexpr double kOffWholeDot = 0.1;
inline constexpr double kOffWholeDotConfidence = 0.5;
/// A row of a whole-dot job that reads more than kDoubtfulOffWholeDot off
/// its whole dot, though within what its uncertainty allows, keeps its
/// width, at a confidence of no more than kDoubtfulConfidence: dust or a
/// hidden edge pulls a row's period that far, while the job's sound rows
/// read within a few hundredths.
inline constexpr double kDoubtfulOffWholeDot = 0.1;
inline constexpr double kDoubtfulConfidence = 0.8;

}  // namespace glyfrule

#endif  // GLYFRULE_READ_WHOLE_DOTS_H_
