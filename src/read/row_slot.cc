/*
 * Walks the column profile once, keeping three running counts of inked columns, and answers at the
 * first count long enough.
 */
#include "read/row_slot.h"

#include <algorithm>

namespace glyfrule {

bool SlotIsPrinted(const RowProfile& p, int pointDots) {
  const double level = std::max(0.8, 0.06 * pointDots), tall = 0.25 * pointDots;
  const int need = std::max(2, static_cast<int>(0.05 * pointDots));
  const int spread = std::max(6, pointDots / 8);
  int run = 0, stem = 0, faint = 0;
  for (size_t i = 0; i < p.ink.size(); ++i) {
    // A masked column leaves the counts standing, so a stroke that a rule cuts in two still adds
    // up.
    if (!p.valid[i]) continue;
    run = p.ink[i] >= level ? run + 1 : 0;
    stem = p.ink[i] >= tall ? stem + 1 : 0;
    faint = p.ink[i] >= 0.8f ? faint + 1 : 0;
    if (run >= need || stem >= 2 || faint >= spread) return true;
  }
  return false;
}

}  // namespace glyfrule
