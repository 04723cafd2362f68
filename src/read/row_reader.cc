// A row's reading: its period read from the profile of its band, then,
// where that reads nothing, a fixed list of re-reads in other bands or
// in the rules' flanks, each for one way a row's band can fail it.
#include "read/row_reader.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace glyfrule {

namespace {

constexpr double kLoneMarkDepth = 0.4;   ///< em: a re-read's band reaches this far below the baseline
constexpr double kLoneMarkHeight = 0.8;  ///< em: ... and this far above it

/// One re-read of a row: the band sampled again, and the flank limit it
/// is sampled with.
struct Reread {
  BandSpec band;
  float flankLimit = kFlankLimit;
  /// A reading left open between candidates stands too (it is the last
  /// re-read: nothing after it is tried).
  bool keepsOpen = false;
};

/// The re-reads of a row whose first reading, `first`, in `band` (the
/// row's baseline at `rowY`), did not read, in the order they are tried;
/// none where it read.
std::vector<Reread> RereadsOf(const PeriodReading& first, const GridMetrics& m, const BandSpec& band,
                              const BandSpec& near, int rowY) {
  std::vector<Reread> list;
  if (first.ok) return list;
  const float rowFlanks = RowFlankLimit(m);
  // No band shows an end the rules hide. A row left open between
  // candidates was read: another band's lines cannot decide what its own
  // copies leave open, and a taller band's reading of a row that was
  // read is the worse one (it takes in the neighbours' ink).
  if (!first.hidden && first.candidates.empty()) {
    // Its band took in a neighbour's accents or descenders past a paper
    // line as faint as the one it was parted at: the lines nearest it.
    if (near.yTop != band.yTop || near.yBottom != band.yBottom) list.push_back({near, rowFlanks});
    // A lone "_" that the line between rows of big glyphs cut off below.
    BandSpec deeper = band;
    deeper.yBottom = std::max(deeper.yBottom, rowY + static_cast<int>(std::ceil(kLoneMarkDepth * m.pointDots)));
    list.push_back({deeper, rowFlanks});
    // A lone "`" cut off above.
    BandSpec taller = band;
    taller.yTop = std::min(taller.yTop, rowY - static_cast<int>(kLoneMarkHeight * m.pointDots));
    list.push_back({taller, rowFlanks});
  }
  // Rules so close that the blur's flanks leave the copies too little to
  // be compared by still let the glyph show under those flanks, where
  // the rules' share is taken off.
  if (first.incomparable && rowFlanks < kFlankReadLimit) list.push_back({band, kFlankReadLimit, true});
  return list;
}

}  // namespace

float RowFlankLimit(const GridMetrics& m) { return m.rowLength < kFewCopies ? kFlankReadLimit : kFlankLimit; }

PeriodReading ReadRow(const InkImage& img, const DotFrame& f, const GridMetrics& m, const BandSpec& band,
                      const BandSpec& near, const RowProfile& residue, const RowProfile& p, int rowY) {
  PeriodReading pr = ReadPeriod(p, m.rowLength, m.pointDots);
  // Each re-read stands only where it reads: the row keeps its first
  // reading, and its reason, until one does.
  for (const Reread& r : RereadsOf(pr, m, band, near, rowY)) {
    if (pr.ok) break;
    PeriodReading again =
        ReadPeriod(SampleInkedLines(img, f, m, r.band, residue, nullptr, r.flankLimit), m.rowLength, m.pointDots);
    if (again.ok || (r.keepsOpen && !again.candidates.empty())) pr = std::move(again);
  }
  return pr;
}

}  // namespace glyfrule
