// Synthetic row profiles: rows of copies of a two-stem glyph, blank rows,
// and rules' masks laid over them.
#ifndef GLYFRULE_TESTS_READ_ROW_FIXTURES_H_
#define GLYFRULE_TESTS_READ_ROW_FIXTURES_H_

#include <algorithm>
#include <cmath>

#include "read/row_sampler.h"

namespace glyfrule::test {

/// A row of `copies` copies of a two-stem glyph `period` dots apart, the
/// k-th placed at round(k * period); every `ruleEvery` dots a rule hides
/// `ruleWidth` columns (0: no rules).
inline RowProfile Row(double period, int copies, int ruleEvery = 0, int ruleWidth = 0) {
  RowProfile p;
  p.origin = 4;
  const int size = static_cast<int>(period * copies) + 60;
  p.ink.assign(size, 0.f);
  p.valid.assign(size, 1);
  for (int k = 0; k < copies; ++k) {
    const int x = static_cast<int>(std::lround(k * period)) + p.origin;
    const int stem = std::max(1, static_cast<int>(period / 6));
    for (int i = 0; i < stem; ++i) p.ink[x + 1 + i] += 20.f;
    for (int i = 0; i < stem; ++i) p.ink[x + static_cast<int>(period * 0.6) + i] += 12.f;
    for (int i = 1; i < static_cast<int>(period * 0.7); ++i) p.ink[x + i] += 3.f;
  }
  if (ruleEvery)
    for (int x = ruleEvery; x + p.origin < size; x += ruleEvery)
      for (int i = 0; i < ruleWidth && x + i + p.origin < size; ++i) {
        p.valid[x + i + p.origin] = 0;
        p.ink[x + i + p.origin] = 0;
      }
  return p;
}

/// A blank row of `size` samples from x = -4.
inline RowProfile Blank(int size) {
  RowProfile p;
  p.origin = 4;
  p.ink.assign(size, 0.f);
  p.valid.assign(size, 1);
  return p;
}

inline void Hide(RowProfile* p, int fromX, int toX) {  // a rule's mask, [fromX, toX]
  for (int x = fromX; x <= toX; ++x) p->valid[x + p->origin] = 0, p->ink[x + p->origin] = 0;
}

}  // namespace glyfrule::test

#endif  // GLYFRULE_TESTS_READ_ROW_FIXTURES_H_
