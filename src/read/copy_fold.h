// Folding a row's copies into one glyph's profile, and finding where such
// a template stands in a row that holds it once: the end mark behind the
// space row's spaces.
#ifndef GLYFRULE_READ_COPY_FOLD_H_
#define GLYFRULE_READ_COPY_FOLD_H_

#include "read/row_sampler.h"

namespace glyfrule {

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

#endif  // GLYFRULE_READ_COPY_FOLD_H_
