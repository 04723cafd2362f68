// Which row slots of a page hold a printed row.
#ifndef GLYFRULE_READ_ROW_SLOT_H_
#define GLYFRULE_READ_ROW_SLOT_H_

#include "read/row_sampler.h"

namespace glyfrule {

/// Whether a row slot holds a printed row: a run of columns (rules
/// skipped) dark enough that no rule's blurred flank or speck of noise
/// makes one, as even a lone "!" does; or a thin stem as tall as a
/// quarter of the type (a light font's "|", of which the rules leave a
/// few columns); or, for a hairline glyph (a light font's thin "~"), faint
/// ink along an eighth of an em and more, which the specks and flanks a
/// rule's ends leave do not join into.
/// `p` is the slot's profile, `pointDots` the type's size in dots.
bool SlotIsPrinted(const RowProfile& p, int pointDots);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_ROW_SLOT_H_
