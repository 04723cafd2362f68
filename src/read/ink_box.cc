// A row's ink box: each copy's sides scanned from the paper beside it,
// its top and bottom over the copies' ink, every side the rules hide
// named, so that a box is measured to about a dot or not given.
#include "read/ink_box.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace glyfrule {
namespace {

/// Dots between the samples along a scan towards an edge: a quarter dot,
/// so that the interpolated crossing is good to a tenth of a dot or so.
constexpr double kEdgeStep = 0.25;
/// Dots between the lines (for a side) or columns (for the top and
/// bottom) whose most ink a sample of a scan takes: two a dot, so that a
/// glyph's tip between them still reaches the edge level.
constexpr double kAcrossStep = 0.5;
/// Dots between the columns of a coarse scan of the top and bottom, and
/// between its lines: the crossing is then found again finely.
constexpr double kCoarseStep = 1.0;
/// Ink of a dot column (summed over the row's lines) from which the
/// column counts as inked in the coarse fold of the copies: a tenth of a
/// dot, above what the rules' residue leaves.
constexpr double kFoldInk = 0.1;
/// Ink, as a share of solid, below which a sample is paper.
constexpr double kPaperLevel = 0.1;
/// Dots the copies' readings of one side may spread over and still be
/// one edge: blur and a scan's noise move an edge by a few tenths.
constexpr double kEdgeSpread = 1.0;
/// Dots of clear paper a side's edge must follow: an edge right past a
/// rule's flank may be the glyph's ink running on under the rule.
constexpr double kPaperBeforeEdge = 1.0;

struct Sampler {
  const InkImage& img;
  const DotFrame& frame;
  const RowProfile& profile;

  /// Ink at (x, y) dots; false where a rule or the image's end hides it.
  bool At(double x, double y, double* ink) const {
    if (!Clear(x)) return false;
    double px, py;
    frame.ToPixel(x, y, &px, &py);
    bool inside = true;
    *ink = img.Sample(px, py, &inside);
    return inside;
  }

  /// The dot columns a sample at x takes its pixels from are all clear.
  bool Clear(double x) const {
    for (double at : {x - 0.5, x + 0.5}) {
      const long i = static_cast<long>(std::floor(at)) + profile.origin;
      if (i < 0 || i >= static_cast<long>(profile.valid.size()) || !profile.valid[i]) return false;
    }
    return true;
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// The most ink of column x over lines [yTop, yBottom); false where x is hidden.
bool ColumnInk(const Sampler& s, double x, double yTop, double yBottom, double* most) {
  *most = 0;
  for (double y = yTop + kAcrossStep / 2; y < yBottom; y += kAcrossStep) {
    double v = 0;
    if (!s.At(x, y, &v)) return false;
    *most = std::max(*most, static_cast<double>(v));
  }
  return true;
}

/// From `from`, between the copies, towards `direction` (+1 right, -1
/// left) for at most `reach` dots: where the column ink first reaches
/// kInkEdgeLevel, interpolated. A scan over clear columns only must start
/// on paper; one that crossed columns a rule hides (`*throughHidden`),
/// where ink of the glyph may lie unseen, must see kPaperBeforeEdge of
/// clear paper past them before the edge. False when no edge is found so.
bool SideEdge(const Sampler& s, double from, int direction, double reach, double yTop, double yBottom,
              double* edge, bool* throughHidden) {
  *throughHidden = false;
  double before = 0, paper = 0;
  bool seen = false;  // `before` holds the last clear sample
  bool startsOnPaper = false;
  for (double d = 0; d <= reach; d += kEdgeStep) {
    const double x = from + direction * d;
    double v = 0;
    if (!ColumnInk(s, x, yTop, yBottom, &v)) {
      *throughHidden = true, seen = false, paper = 0;
      continue;
    }
    if (d == 0) startsOnPaper = v < kPaperLevel;
    if (v >= kInkEdgeLevel) {
      if (!seen || (*throughHidden ? paper < kPaperBeforeEdge : !startsOnPaper)) return false;
      const double t = (kInkEdgeLevel - before) / (v - before);
      *edge = x - direction * kEdgeStep * (1 - t);
      return true;
    }
    if (v < kPaperLevel && seen) paper += kEdgeStep;
    before = v, seen = true;
  }
  return false;
}

/// The clear column within `within` dots of `x` (a quarter dot apart)
/// with the least ink over [yTop, yBottom); `x` itself where none is clear.
double PalestNear(const Sampler& s, double x, double within, double yTop, double yBottom) {
  double best = x, least = 2;
  for (double d = -within; d <= within; d += kEdgeStep) {
    double v = 0;
    if (ColumnInk(s, x + d, yTop, yBottom, &v) && v < least) least = v, best = x + d;
  }
  return best;
}

/// One copy's reading of a side, and where the rules stand against its
/// pen (its pen's dots past the last unit rule).
struct SideReading {
  double at = 0;
  bool throughHidden = false;
  int phase = 0;
};

/// The side the readings agree on: all within kEdgeSpread, and either one
/// read over clear paper only, or readings past the rules at two phases
/// at least (ink that one copy's rule hides, another copy shows, and the
/// two would disagree). False where they do not.
bool AgreedSide(const std::vector<SideReading>& readings, double* side) {
  if (readings.empty()) return false;
  std::vector<double> at;
  bool clear = false;
  std::vector<int> phases;
  for (const SideReading& r : readings) {
    at.push_back(r.at);
    clear |= !r.throughHidden;
    if (std::find(phases.begin(), phases.end(), r.phase) == phases.end()) phases.push_back(r.phase);
  }
  if (*std::max_element(at.begin(), at.end()) - *std::min_element(at.begin(), at.end()) > kEdgeSpread) return false;
  if (!clear && phases.size() < 2) return false;
  *side = Median(at);
  return true;
}

/// The row's first and last inked columns, as x dots (the last one's
/// right edge): where the first copy's ink begins and the last copy's
/// ends, or later and earlier where a rule hides their edge. A column is
/// inked where its ink reaches kInkEdgeLevel on some line of
/// [yTop, yBottom): the sums of a rule's flank, what its share taken off
/// leaves over many lines, are no glyph.
bool RowEnds(const Sampler& s, const RowProfile& p, double yTop, double yBottom, double* first, double* last) {
  auto inked = [&](long i) {
    double most = 0;
    return p.valid[i] && p.ink[i] > kFoldInk && ColumnInk(s, p.X(static_cast<double>(i)) + 0.5, yTop, yBottom, &most) &&
           most >= kInkEdgeLevel;
  };
  const long n = static_cast<long>(p.ink.size());
  long a = 0, b = n - 1;
  while (a < n && !inked(a)) ++a;
  if (a == n) return false;
  while (b > a && !inked(b)) --b;
  *first = p.X(static_cast<double>(a));
  *last = p.X(static_cast<double>(b)) + 1;
  return true;
}

/// The coarse extent of one copy's ink against its pen, [*left, *right],
/// and whether paper parts the copies. The copies' fold at the period
/// shows the runs of paper in a cell; a glyph of parts (a double quote)
/// has paper between them too, so the run between copies is the one that
/// puts the ink's ends nearest the row's ends `first` and `last`. Without
/// paper between copies, the row's ends themselves.
void FoldedExtent(const RowProfile& p, double period, int copies, double first, double last, double* left,
                  double* right, bool* parted) {
  const int cells = std::max(1, static_cast<int>(std::ceil(period)));
  std::vector<double> sum(cells, 0);
  std::vector<int> count(cells, 0);
  for (size_t i = 0; i < p.ink.size(); ++i) {
    if (!p.valid[i]) continue;
    const double x = p.X(static_cast<double>(i)) + 0.5;
    if (x < -period / 2 || x >= copies * period + period / 2) continue;
    double phase = std::fmod(x, period);
    if (phase < 0) phase += period;
    const int c = std::min(cells - 1, static_cast<int>(phase));
    sum[c] += p.ink[i], ++count[c];
  }
  std::vector<unsigned char> inked(cells);
  for (int c = 0; c < cells; ++c) inked[c] = count[c] > 0 && sum[c] / count[c] > kFoldInk;
  const double lastRight = last - (copies - 1) * period;  // the last copy's ink end against its pen
  *left = first, *right = lastRight, *parted = false;
  double best = 0;
  for (int start = 0; start < cells; ++start) {
    // A run of paper starts after an inked cell; the ink starts at its end.
    if (inked[start] || !inked[(start + cells - 1) % cells]) continue;
    int length = 0;
    while (length < cells && !inked[(start + length) % cells]) ++length;
    // Its ends as the ink's ends, shifted by whole periods to lie nearest
    // the row's.
    const double inkFrom = start + length, inkTo = start;
    const double l = inkFrom + std::round((first - inkFrom) / period) * period;
    double r = inkTo + std::round((lastRight - inkTo) / period) * period;
    if (r <= l) r += period;
    const double miss = std::abs(l - first) + std::abs(r - lastRight);
    if (!*parted || miss < best) *left = l, *right = r, *parted = true, best = miss;
  }
  if (*parted && *right - *left >= period) *parted = false, *left = first, *right = lastRight;
}

/// Whether a side read at `edge` disagrees with the row's end `rowEnd`
/// (its first inked column for the left side, -1 in `direction`; its last
/// for the right, +1): it lies inside the row's end by more than
/// kEdgeSpread (the row shows ink the side says is not there), or beyond
/// it past a clear column of paper (ink the side says is there and the row
/// does not show). Columns a rule hides say nothing.
bool ContradictsRowEnd(const RowProfile& p, double edge, double rowEnd, int direction) {
  if (direction * (rowEnd - edge) > kEdgeSpread) return true;
  // A column with half of solid ink somewhere counts as inked; the edge's
  // own column may hold less.
  const double from = direction < 0 ? edge + 1 : rowEnd, to = direction < 0 ? rowEnd : edge - 1;
  for (double x = std::ceil(from); x + 1 <= to; x += 1) {
    const long i = static_cast<long>(x) + p.origin;
    if (i >= 0 && i < static_cast<long>(p.valid.size()) && p.valid[i] && p.ink[i] <= kFoldInk) return true;
  }
  return false;
}

/// A dozen copies spread over the row show every phase against the rules
/// that many more would, at a fraction of the samples in long rows.
constexpr int kCopiesLooked = 12;

int CopyStride(int copies) { return std::max(1, copies / kCopiesLooked); }

/// The second most inked copy's ink on line y, over each copy's columns
/// [pen + left, pen + right] every `step` dots: a speck reaches one copy only.
double LineInk(const Sampler& s, double y, double left, double right, double period, int copies,
               double step) {
  double most = 0, second = 0;
  for (int k = 0; k < copies; k += CopyStride(copies)) {
    double copyMost = 0;
    for (double x = k * period + left; x <= k * period + right; x += step) {
      double v = 0;
      if (s.At(x, y, &v)) copyMost = std::max(copyMost, static_cast<double>(v));
    }
    if (copyMost > most) second = most, most = copyMost;
    else second = std::max(second, copyMost);
  }
  return second;
}

/// Whether the ink half a dot inside the edge at `y` (towards
/// `direction`) reaches a column a rule hides in any copy looked at: where
/// every copy stands alike against the rules, the glyph may reach further
/// there, unseen.
bool EdgeMeetsARule(const Sampler& s, double y, int direction, double left, double right, double period,
                    int copies) {
  const double inside = y + direction * 0.5;
  for (int k = 0; k < copies; k += CopyStride(copies))
    for (double x = k * period + left; x <= k * period + right; x += kAcrossStep) {
      double v = 0;
      if (s.At(x, inside, &v) && v >= kInkEdgeLevel && (!s.Clear(x - kAcrossStep) || !s.Clear(x + kAcrossStep)))
        return true;
    }
  return false;
}

/// From the band's edge `from` towards `direction` (+1 down, -1 up): the
/// first line whose ink reaches kInkEdgeLevel, interpolated, as y dots.
/// False when the band's edge line is not paper or no line reaches it,
/// and, where the copies all stand alike against the rules (`alike`),
/// when the edge's ink meets a rule.
bool VerticalEdge(const Sampler& s, double from, int direction, double reach, double left, double right,
                  double period, int copies, bool alike, double* edge) {
  auto ink = [&](double y, double step) { return LineInk(s, y, left, right, period, copies, step); };
  if (ink(from, kCoarseStep) >= kPaperLevel) return false;
  double y = from;
  for (double d = kCoarseStep; d <= reach; d += kCoarseStep) {
    const double next = from + direction * d;
    if (ink(next, kCoarseStep) >= kPaperLevel) break;
    y = next;
  }
  // y is paper; the edge lies within a couple of coarse steps on. Even
  // ink (a grey smudge) can pass the coarse look and reach the edge's
  // level at the fine one: the edge is then not between the two lines.
  double before = ink(y, kAcrossStep);
  if (before >= kInkEdgeLevel) return false;
  for (double d = kEdgeStep; d <= 3 * kCoarseStep + reach; d += kEdgeStep) {
    const double at = y + direction * d;
    if (direction * (at - from) > reach) return false;
    const double v = ink(at, kAcrossStep);
    if (v >= kInkEdgeLevel) {
      const double t = (kInkEdgeLevel - before) / (v - before);
      *edge = at - direction * kEdgeStep * (1 - t);
      return !alike || !EdgeMeetsARule(s, *edge, direction, left, right, period, copies);
    }
    before = v;
  }
  return false;
}

/// A copy's ink as the coarse fold of the row gives it: [left, right)
/// in dots from its pen, and whether paper parts it from the next copy.
struct CoarseCopy {
  double left = 0, right = 0;
  bool parted = false;
};

/// Dots out from the coarse extent at the row's ends (and between copies
/// that no paper parts) where a side's scan starts: past the coarse
/// edge's blur.
constexpr double kOutside = 2;

/// The whole dot, modulo the row length, that the pen at `pen` dots
/// stands on: copies alike in it print alike.
int PhaseOf(double pen, int rowLength) { return static_cast<int>(std::lround(pen)) % rowLength; }

/// Each copy's left and right side, scanned from the paper before it:
/// midway between its neighbour's ink and its own where paper parts them,
/// kOutside out at the row's ends. The row's ends, and the copies
/// between as the top and bottom take them (CopyStride), are read; each
/// side found is added to `*lefts` or `*rights` in dots from its pen.
void ReadSides(const Sampler& s, const BandSpec& inked, double period, int rowLength, const CoarseCopy& copy,
               std::vector<SideReading>* lefts, std::vector<SideReading>* rights) {
  const double left = copy.left, right = copy.right;
  const bool parted = copy.parted;
  const double gap = parted ? period - (right - left) : 0;
  const double reach = gap / 2 + 2 * kOutside;
  for (int k = 0; k <= rowLength; ++k) {
    if (k != 0 && k != rowLength && k % CopyStride(rowLength) != 0) continue;
    const double pen = k * period;
    double before = k == 0 || !parted ? pen + left - kOutside : pen + left - gap / 2;
    double after = k == rowLength || !parted ? pen - period + right + kOutside : pen + left - gap / 2;
    // Between copies the coarse extent places the paper to a dot or so:
    // the scans start from the palest clear column near it.
    if (parted && k > 0 && k < rowLength) before = after = PalestNear(s, before, gap / 2 + 1, inked.yTop, inked.yBottom);
    double edge = 0;
    bool hidden = false;
    if (k < rowLength && (parted || k == 0) &&
        SideEdge(s, before, +1, (k == 0 || !parted ? 2 * kOutside : reach), inked.yTop, inked.yBottom, &edge,
                 &hidden))
      lefts->push_back({edge - pen, hidden, PhaseOf(pen, rowLength)});
    if (k > 0 && (parted || k == rowLength) &&
        SideEdge(s, after, -1, (k == rowLength || !parted ? 2 * kOutside : reach), inked.yTop, inked.yBottom,
                 &edge, &hidden))
      rights->push_back({edge - (pen - period), hidden, PhaseOf(pen - period, rowLength)});
  }
}

void Hide(InkBox* box, const char* side) {
  box->hidden += box->hidden.empty() ? "" : ", ";
  box->hidden += side;
}

}  // namespace

InkBox MeasureInkBox(const InkImage& img, const DotFrame& frame, const BandSpec& band,
                     const BandSpec& inked, const RowProfile& profile, int baselineY, double period,
                     int rowLength) {
  InkBox box;
  if (period <= 0 || rowLength < 1) return box;
  const Sampler s{img, frame, profile};
  double first = 0, last = 0;
  if (!RowEnds(s, profile, inked.yTop, inked.yBottom, &first, &last)) {
    box.hidden = "no ink";
    return box;
  }
  CoarseCopy copy;
  FoldedExtent(profile, period, rowLength, first, last, &copy.left, &copy.right, &copy.parted);
  const double left = copy.left, right = copy.right;
  std::vector<SideReading> lefts, rights;
  ReadSides(s, inked, period, rowLength, copy, &lefts, &rights);
  // The row's ends bound the first copy's left side and the last one's
  // right: a side that puts ink where the row shows paper was read off
  // the wrong part of a glyph of parts.
  box.leftShown = AgreedSide(lefts, &box.left) && !ContradictsRowEnd(profile, box.left, first, -1);
  box.rightShown = AgreedSide(rights, &box.right) &&
                   !ContradictsRowEnd(profile, (rowLength - 1) * period + box.right, last, +1);
  // Each side is read on its own: two that cross put no glyph between
  // them, and neither stands.
  if (box.leftShown && box.rightShown && box.left > box.right) box.leftShown = box.rightShown = false;
  if (!box.leftShown) Hide(&box, "left");
  if (!box.rightShown) Hide(&box, "right");
  // The top and bottom are looked for over the copies' ink as measured.
  const double l = box.leftShown ? box.left : left, r = box.rightShown ? box.right : right;
  bool alike = true;
  for (int k = 0; k < rowLength; k += CopyStride(rowLength))
    alike &= PhaseOf(k * period, rowLength) == PhaseOf(0, rowLength);
  const double height = band.yBottom - band.yTop;
  double top = 0, bottom = 0;
  if ((box.topShown = VerticalEdge(s, band.yTop + 0.5, +1, height, l, r, period, rowLength, alike, &top)))
    box.top = baselineY - top;
  else
    Hide(&box, "top");
  if ((box.bottomShown = VerticalEdge(s, band.yBottom - 0.5, -1, height, l, r, period, rowLength, alike, &bottom)))
    box.bottom = baselineY - bottom;
  else
    Hide(&box, "bottom");
  return box;
}

}  // namespace glyfrule
