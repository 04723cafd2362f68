// The space's width, read from the one glyph its row shows: the "!" that
// ends the row of spaces, found against a template folded from the "!"
// row's own copies.
#ifndef GLYFRULE_READ_SPACE_READING_H_
#define GLYFRULE_READ_SPACE_READING_H_

#include <vector>

#include "read/period.h"
#include "read/row_sampler.h"
#include "read/sheet_reader.h"

namespace glyfrule {

/// The space's width rests on one mark, placed against the next row's
/// copies, where every other row's rests on all its copies: no more sure
/// than this, and placed to about half a dot over the row length.
inline constexpr double kSpaceConfidence = 0.85;
inline constexpr double kSpaceMarkDots = 0.5;
/// Dots a mark's template may stand off the mark beyond its placing: a
/// slanted script's lone "!" is put together from its copies' overhang,
/// and fits best up to 2 dots off. In a whole-dot job a space whose mark
/// stands further from a multiple of its row length is not read (see
/// CheckWholeDotSteps).
inline constexpr double kSpaceMarkSlackDots = 2;
/// Share of a copy's ink that the "!" row's last copy must put past the
/// row's end for the mark to be taken for a glyph that overhangs its
/// advance: a glyph that keeps within it leaves only its blur there, a
/// column or two of a stroke's edge.
inline constexpr double kOverhangShare = 0.05;

/// One "!" as the mark row's copies `markRow` show it, to be found alone
/// at the end of the space row: folded at the period the printer moved
/// by, which is the row's `estimate` for a printer that moves by
/// fractions of a dot and its whole-dot width for one that moves by
/// whole dots (a fold at the wrong one smears the copies over a dot or
/// more, so the sharper fold is the right one), the whole dot only where
/// the row, read to `uncertainty`, may be a whole-dot job's row (within
/// kOffWholeDot and kUndecidedSpread uncertainties). Where the "!" overhangs
/// its advance, as a slanted script's does, the copies before each one
/// reach into its cell: the overhang is taken from where the row's last
/// copy shows it alone, past the row's end (kOverhangShare), and put past
/// the cell, where a lone mark has it. Where a rule hid the same columns
/// of every copy (a width that is a multiple of the rules' spacing), the
/// fold has holes; `markInFlanks`, the row read into the rules' flanks
/// with their share taken off, when given, fills those it shows, since
/// the lone mark is looked for in the flanks too and a straight line
/// across a hole a rule's pitch wide is no glyph's edge. Cannot fail; a
/// row without ink gives a template without ink.
RowProfile MarkTemplate(const RowProfile& markRow, double estimate, double uncertainty, int rowLength,
                        const RowProfile* markInFlanks = nullptr);

/// Reads the space from the end mark of its row against the "!" row,
/// which `pages` must hold (on one page or two: at the largest sizes a
/// page holds one row). Fills the space's entry in `characters` (code
/// order, the space first) with its reading or the reason it has none.
void ReadSpace(const std::vector<PageReading>& pages, std::vector<CharacterReading>* characters);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_SPACE_READING_H_
