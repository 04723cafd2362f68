// Which row slots of a page hold a printed row: a page whose last rows
// are blank is a shorter page of the job, and ink past its rows is
// another page's.
#include "read/row_slot.h"

#include <algorithm>

namespace glyfrule {

namespace {

// Ink is in samples of solid ink summed down a column of the band.
/// The least ink a run's columns hold: no rule's blurred flank or speck
/// of noise makes a run of columns this dark ...
constexpr double kRunInk = 0.8;
/// ... or, in type of more dots, this much ink per dot of the type's size:
/// a stroke's column sums over more lines there.
constexpr double kRunInkPerDot = 0.06;
/// Columns such a run spans at least: two, or this share of the type's
/// size in dots, as even a lone "!" does.
constexpr int kRunColumns = 2;
constexpr double kRunWidthPerDot = 0.05;
/// A thin stem's columns hold ink down this share of the type's size (a
/// light font's "|", of which the rules leave a few columns) ...
constexpr double kStemHeight = 0.25;
/// ... over this many columns next to each other.
constexpr int kStemColumns = 2;
/// A hairline's columns hold at least this much ink (a light font's thin
/// "~") ...
constexpr float kHairlineInk = 0.8f;
/// ... along a kHairlineEmParts-th of the type's size (an eighth), and
/// at least this many columns: the specks and flanks a rule's ends leave
/// do not join into so long a run.
constexpr int kHairlineEmParts = 8;
constexpr int kHairlineColumns = 6;

}  // namespace

bool SlotIsPrinted(const RowProfile& p, int pointDots) {
  const double level = std::max(kRunInk, kRunInkPerDot * pointDots), tall = kStemHeight * pointDots;
  const int need = std::max(kRunColumns, static_cast<int>(kRunWidthPerDot * pointDots));
  const int spread = std::max(kHairlineColumns, pointDots / kHairlineEmParts);
  int run = 0, stem = 0, faint = 0;
  for (size_t i = 0; i < p.ink.size(); ++i) {
    if (!p.valid[i]) continue;
    run = p.ink[i] >= level ? run + 1 : 0;
    stem = p.ink[i] >= tall ? stem + 1 : 0;
    faint = p.ink[i] >= kHairlineInk ? faint + 1 : 0;
    if (run >= need || stem >= kStemColumns || faint >= spread) return true;
  }
  return false;
}

}  // namespace glyfrule
