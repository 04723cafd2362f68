// The row's ink as a chain of runs, the first stage of reading a period.
#ifndef GLYFRULE_READ_PERIOD_INK_H_
#define GLYFRULE_READ_PERIOD_INK_H_

#include "read/row_sampler.h"

namespace glyfrule {

/// A row's ink: the samples of the chain of runs its copies make, and the
/// levels they were told apart by.
struct InkChain {
  int a = -1, b = -1;  ///< samples of the chain's first and last ink; a < 0: the row is blank
  int widestGap = 0;   ///< dots in the widest gap between its runs (PeriodReading::widestGap)
  float peak = 0;      ///< the row's darkest shown column
  float paper = 0;     ///< ink per column at or under which a column is paper
  float floor = 0;     ///< ink per column over which a column is a run's
  int gapLimit = 0;    ///< dots of paper the widest gap between copies may hold
};

/// The chain of ink runs of row `p`, `copies` copies of a font of
/// `pointDots` dots: runs parted by paper, not by a hairline too faint to
/// be a run (the bar of a "+" beside a stem ten times as dark), specks of
/// noise left out, ending at a gap wider than any between copies, and
/// faint runs that trail it (kFaintRunShare) dropped. Its `a` is -1 where
/// the row is blank: its darkest column is under what a stroke leaves, or
/// no run is a copy's.
InkChain FindInkChain(const RowProfile& p, int copies, int pointDots);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_PERIOD_INK_H_
