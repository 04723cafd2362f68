// Sighting the grid: its skew, its rules' ends and its vertical scale,
// before the job is known.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "read/median.h"
#include "read/registration.h"
#include "read/sheet_model.h"
#include "setup/grid_layout.h"

namespace glyfrule {

namespace {

// Tunables of the sighting, in the style of Leptonica's skew.c.
//
// The skew search: a projection-profile sweep over shears of the page's
// bands, scored by the sum of squares of the column profile, which the
// rules, the page's longest lines, make sharpest when they stand upright.
constexpr double kSweepRangeDegrees = 4.0;  // scans come turned up to 3 deg; one more shows the peak's far side
constexpr int kCoarseSweepColumns = 16;     // px summed per column in the coarse sweep; its step drifts a
                                            // rule this far down the page, so no rule falls between steps
constexpr size_t kSkewPeaks = 3;            // peaks of the coarse sweep tried: the rules' and a mirror or
                                            // two that large type can raise as high
constexpr int kFineSweepColumns = 2;        // px per column in the fine sweep, under the thinnest rule at
                                            // 600 dpi; the rules' own slope refines the rest
constexpr int kSweepGapColumns = 8;         // columns of paper inside a band's inked stretch that the
                                            // sweep adds rather than steps over: a stretch's start costs
                                            // about as much
//
// Bands and dark columns.
constexpr int kBandRows = 32;                // px: rows summed per band; a speck fills a band or two, never a rule's run
constexpr float kDarkBandInk = 0.45f;        // a band's mean ink, over two neighbouring columns, where they count
                                             // as dark: a thin rule blurred over three pixels still does
constexpr double kMeanRounding = 1e-6;       // share by which rounding may raise two columns' means above
                                             // their exact sum over the rows (two roundings of 2^-24 each)
constexpr double kLeastPixelsPerDot = 0.48;  // below this (about 145 dpi) rules are too short to be sighted at all
constexpr double kMinRunShare = 0.75;        // a rule is dark over this share of its stretch (a hair may cut it)
constexpr double kRunKeepShare = 0.5;        // a rule's run goes on while a band holds this share of the
                                             // ink the run holds: half, where its end is taken
constexpr int kColumnJoinPixels = 2;         // dark columns this close are one rule (blur splits none wider)
constexpr double kLengthSlackBands = 3;      // rules' lengths agree to this; numbers atop some lengthen them
constexpr double kLengthSlackShare = 0.03;   // and to this share of their length
constexpr int kCentroidPadPixels = 6;        // px either side of a rule whose ink gives its centre in a band
constexpr int kMinInnerBands = 10;           // bands every rule crosses, for a profile worth having
constexpr int kSweepRowStep = 4;             // px: the skew sweep sums one row in this many, a rule's
                                             // thousands of rows being plenty to find its slope by
constexpr int kHeaviestRuleUnit = 10;       // a ruler unit that prints the heaviest rule
constexpr double kMergedColumnRules = 2;     // a dark column wider than this many of the heaviest rules
                                             // (blur and the turn widen one by a few px) holds rules that
                                             // the scan ran together
constexpr int kColumnRowStep = 2;            // px: the bands summed again along the skew found, one row in
                                             // this many: finer than the sweep's, as the rules' columns
                                             // and runs are taken from these sums
//
// The profile.
constexpr double kProfileQuantile = 0.2;  // a column's ink where 4 bands in 5 are darker: text reaches it
                                          // only where it inks a column over 4 fifths of the page; a rule
                                          // broken over a fifth of its length still shows whole
constexpr double kProfileBandDots = 4;    // rows of a profile band, dots: far under a line of the smallest
                                          // type, so the blank between rows of text leaves paper in it
constexpr double kProfileClearRows = 64;  // px kept clear of the rules' ends, where numbers stand
constexpr double kTopAgreeRows = 4;       // px within which rules' tops agree; a number stands far higher
constexpr double kBilevelGapShare = 0.25; // of the rows that carry a 1-bit scan's turned hairline across a pixel:
                                          // it breaks where its ink splits about half and half between two
constexpr int kBilevelGapMostRows = 16;   // px such a break is bridged at most: half a band, some 24 dots at 200
                                          // dpi, well short of the label line below the rules' ends (the scale's
                                          // numbers stand on the heavy rules, which do not break)
constexpr int kEndSearchBands = 2;        // bands either side of a rule's rough end searched for the exact row
constexpr int kProfileBlockColumns = 64;  // columns whose band sums are gathered together for their quantiles:
                                          // a 256-byte run of each band's row, where one column at a time
                                          // strides a whole row per band

/// A run of deskewed columns dark over most of the page.
struct Column {
  int left = 0, right = 0;  // inclusive, deskewed px
  int firstBand = 0, lastBand = 0;
  double centre = 0;
};

/// Ink per band and deskewed column, and the rows each band sampled.
struct Bands {
  int count = 0, width = 0;
  std::vector<float> sum;
  std::vector<int> rows;
  std::vector<double> shift;  // px each band was moved by, on average over its rows
  float Mean(int b, int x) const { return rows[b] ? sum[size_t(b) * width + x] / rows[b] : 0.f; }
};

/// out[x] += in[x] for x in [0, n): four at a time where the processor
/// has four-lane floats, one at a time otherwise, the same sums either way.
void AddFloats(const float* in, int n, float* out) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 4 <= n; x += 4) _mm_storeu_ps(out + x, _mm_add_ps(_mm_loadu_ps(out + x), _mm_loadu_ps(in + x)));
#endif
  for (; x < n; ++x) out[x] += in[x];
}

Bands SumBands(const InkImage& img, double shear, double midY, int rowStep) {
  Bands b;
  b.width = img.width;
  b.count = (img.height + kBandRows - 1) / kBandRows;
  b.sum.assign(size_t(b.count) * b.width, 0.f);
  b.rows.assign(b.count, 0);
  b.shift.assign(b.count, 0.0);
  std::vector<float> ink(b.width);  // the pixel row's ink
  for (int y = 0; y < img.height; y += rowStep) {
    const int shift = static_cast<int>(std::lround(shear * (y + 0.5 - midY)));
    float* out = &b.sum[size_t(y / kBandRows) * b.width];
    ++b.rows[y / kBandRows];
    b.shift[y / kBandRows] += shift;
    const int lo = std::max(0, -shift), hi = std::min(b.width, b.width - shift);
    if (lo >= hi) continue;
    img.RowInk(y, lo + shift, hi + shift, ink.data());
    AddFloats(ink.data(), hi - lo, out + lo);
  }
  for (int band = 0; band < b.count; ++band)
    if (b.rows[band]) b.shift[band] /= b.rows[band];
  return b;
}

/// The bands of `b` (summed unsheared) each shifted by `shear` about
/// `midY`, whole pixels a band.
Bands ShearBands(const Bands& b, double shear, double midY) {
  Bands out;
  out.count = b.count, out.width = b.width;
  out.rows = b.rows, out.shift = b.shift;
  out.sum.resize(b.sum.size());  // zeros, where a band is shifted off the page
  for (int band = 0; band < b.count; ++band) {
    const int shift = static_cast<int>(std::lround(shear * ((band + 0.5) * kBandRows - midY)));
    out.shift[band] = b.shift[band] + shift;
    const int lo = std::clamp(-shift, 0, b.width), hi = std::clamp(b.width - shift, lo, b.width);
    const float* in = &b.sum[size_t(band) * b.width];
    if (lo < hi) std::copy(in + lo + shift, in + hi + shift, &out.sum[size_t(band) * b.width + lo]);
  }
  return out;
}

/// A trial shear and how sharp the column profile it gives is.
struct ShearTrial {
  double shear = 0;
  double score = 0;
};

/// The bands of a sweep, their columns summed `columns` px wide: the
/// sweep shifts them in such steps.
struct NarrowBands {
  int count = 0, width = 0, columns = 1;
  std::vector<float> sum;
  /// Each band's inked stretches [from, to) of its columns, the bands'
  /// one after another: band k's are runs[first[k]] to runs[first[k + 1]].
  std::vector<std::pair<int, int>> runs;
  std::vector<size_t> first;
};

/// `b`'s bands summed `columns` px wide, each sum left to right as the
/// sweep has always taken it.
NarrowBands Narrow(const Bands& b, int columns) {
  NarrowBands n;
  n.count = b.count;
  n.columns = columns;
  n.width = (b.width + columns - 1) / columns;
  n.sum.assign(size_t(n.count) * n.width, 0.f);
  for (int band = 0; band < b.count; ++band) {
    const float* in = &b.sum[size_t(band) * b.width];
    float* out = &n.sum[size_t(band) * n.width];
    for (int x = 0, r = 0; x < b.width; x += columns, ++r) {
      float s = 0.f;
      for (int i = x; i < std::min(b.width, x + columns); ++i) s += in[i];
      out[r] = s;
    }
    n.first.push_back(n.runs.size());
    for (int r = 0; r < n.width;) {
      if (out[r] == 0.f) {
        ++r;
        continue;
      }
      int end = r + 1, zeros = 0;
      for (int i = end; i < n.width && zeros <= kSweepGapColumns; ++i) {
        if (out[i] == 0.f) ++zeros;
        else end = i + 1, zeros = 0;
      }
      n.runs.push_back({r, end});
      r = end;
    }
  }
  n.first.push_back(n.runs.size());
  return n;
}

/// profile[x] += in[x] for x in [0, n), each float widened to double
/// first: two at a time where the processor has two-lane doubles, one
/// at a time otherwise, the same sums either way.
void AddWidened(const float* in, int n, double* profile) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 2 <= n; x += 2) {
    // Two floats in the low half (an unaligned load that may alias them).
    const __m128 pair = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + x)));
    const __m128d wide = _mm_cvtps_pd(pair);
    _mm_storeu_pd(profile + x, _mm_add_pd(_mm_loadu_pd(profile + x), wide));
  }
#endif
  for (; x < n; ++x) profile[x] += in[x];
}

/// Every shear in [lo, hi], tried `step` apart, with the sharpness
/// (sum of squares) of the column profile the bands `n` give under it,
/// shifted in steps of their own width.
std::vector<ShearTrial> SweepShear(const NarrowBands& n, double midY, double lo, double hi, double step) {
  const int reduced = n.width, columns = n.columns;
  std::vector<double> profile(reduced);
  std::vector<ShearTrial> trials;
  for (double t = lo; t <= hi + 1e-12; t += step) {
    std::fill(profile.begin(), profile.end(), 0.0);
    for (int band = 0; band < n.count; ++band) {
      const int shift = static_cast<int>(std::lround(t * ((band + 0.5) * kBandRows - midY) / columns));
      const float* in = &n.sum[size_t(band) * reduced];
      const int x0 = std::max(0, -shift), x1 = std::min(reduced, reduced - shift);
      // Only the band's inked stretches: its paper adds +0 to the bit.
      for (size_t k = n.first[band]; k < n.first[band + 1]; ++k) {
        const int lo = std::max(x0, n.runs[k].first - shift), hi = std::min(x1, n.runs[k].second - shift);
        if (lo < hi) AddWidened(in + lo + shift, hi - lo, profile.data() + lo);
      }
    }
    double score = 0;
    for (double v : profile) score += v * v;
    trials.push_back({t, score});
  }
  return trials;
}

/// The shear of the sharpest trial (the first on a tie).
double Sharpest(const std::vector<ShearTrial>& trials) {
  double best = 0, bestScore = -1;
  for (const ShearTrial& t : trials)
    if (t.score > bestScore) bestScore = t.score, best = t.shear;
  return best;
}

/// The value of `v` with the most others within `within` of it (the
/// larger on a tie); 0 for none.
double Mode(const std::vector<double>& v, double within) {
  double best = 0;
  size_t most = 0;
  for (double a : v) {
    size_t n = 0;
    for (double b : v) n += std::abs(a - b) <= within;
    if (n > most || (n == most && a > best)) most = n, best = a;
  }
  return best;
}

/// The page's likely skews as x drift per pixel down, the likeliest
/// first: the kSkewPeaks sharpest peaks of a coarse sweep over the whole
/// range, each refined by a fine one about it. A page whose text sharpens
/// the profile at a shear of its own (large type, whose strokes line up
/// down a column) shows a peak that is not the rules'; only the rules
/// found under each tell them apart. `seed`, when given, is one more
/// skew to refine and try: the paper's own, where its edges were seen.
std::vector<double> SkewShears(const Bands& b, double midY, int height, const double* seed) {
  const double range = std::tan(kSweepRangeDegrees * M_PI / 180.0);
  const double coarse = double(kCoarseSweepColumns) / std::max(1, height);
  const double fine = double(kFineSweepColumns) / std::max(1, height);
  const std::vector<ShearTrial> trials =
      SweepShear(Narrow(b, kCoarseSweepColumns), midY, -range, range, coarse);
  std::vector<ShearTrial> peaks;
  for (size_t i = 0; i < trials.size(); ++i) {
    // A peak stands above both neighbours, or above the one it has.
    const bool left = i == 0 || trials[i].score > trials[i - 1].score;
    const bool right = i + 1 == trials.size() || trials[i].score >= trials[i + 1].score;
    if (left && right) peaks.push_back(trials[i]);
  }
  std::stable_sort(peaks.begin(), peaks.end(),
                   [](const ShearTrial& p, const ShearTrial& q) { return p.score > q.score; });
  // The fine sweeps share one narrowing: it costs as much as a few trials.
  const NarrowBands narrow = Narrow(b, kFineSweepColumns);
  std::vector<double> shears;
  for (size_t i = 0; i < peaks.size() && i < kSkewPeaks; ++i)
    shears.push_back(
        Sharpest(SweepShear(narrow, midY, peaks[i].shear - coarse, peaks[i].shear + coarse, fine)));
  // The paper's edges give its turn to a small part of a degree, which no
  // coarse step aliases; a printer feeds the paper turned by a little
  // against its print, which the fine sweep about it takes up.
  if (seed) shears.push_back(Sharpest(SweepShear(narrow, midY, *seed - coarse, *seed + coarse, fine)));
  return shears;
}

/// Extends `c`'s run of dark bands over the bands beyond either end
/// where its ink stays over kRunKeepShare of its own along the run: a
/// hairline that the blur or the light leaves just under kDarkBandInk
/// over part of its length is one rule still, not a shorter one.
void ExtendRun(const Bands& b, Column* c) {
  auto ink = [&](int band) {
    float most = 0;
    for (int x = c->left; x <= c->right; ++x)
      most = std::max(most, b.Mean(band, x) + (x + 1 < b.width ? b.Mean(band, x + 1) : 0.f));
    return most;
  };
  std::vector<double> run;
  for (int band = c->firstBand; band <= c->lastBand; ++band) run.push_back(ink(band));
  const double keep = kRunKeepShare * Median(run);
  while (c->firstBand > 0 && ink(c->firstBand - 1) >= keep) --c->firstBand;
  while (c->lastBand + 1 < b.count && ink(c->lastBand + 1) >= keep) ++c->lastBand;
}

/// The largest float no larger than `v` (v >= 0).
float FloatAtMost(double v) {
  const float f = static_cast<float>(v);
  return double(f) > v ? std::nextafter(f, 0.f) : f;
}

/// Whether s[i] + s[i + 1] < `under` for each i in [0, 4), by the larger
/// of each pair doubled: exact in floats and no smaller than their sum,
/// it passes over four columns in a few instructions where the processor
/// has four-lane floats (sums of ink are never below 0). False only where
/// some pair may not be under.
bool PairsUnder(const float* s, float under) {
#if defined(__SSE2__)
  const __m128 larger = _mm_max_ps(_mm_loadu_ps(s), _mm_loadu_ps(s + 1));
  return _mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(larger, larger), _mm_set1_ps(under))) == 0xf;
#else
  for (int i = 0; i < 4; ++i)
    if (!(2 * std::max(s[i], s[i + 1]) < under)) return false;
  return true;
#endif
}

/// The long dark columns that share one length and, along the top line,
/// one top: the grid's rules. A scanner's dark border, a stray line or a
/// column of text does not share them.
std::vector<Column> GridColumns(const Bands& b, double shear) {
  const int w = b.width;
  // Each column's longest stretch of dark bands: a rule's is its own
  // length, whatever stands above or below it.
  std::vector<int> full(w, 0), first(w, -1), last(w, -1);
  std::vector<int> runFull(w, 0), runFirst(w, -1), runLast(w, -2);
  for (int band = 0; band < b.count; ++band) {
    if (!b.rows[band]) continue;  // no rows, no ink: nothing dark
    // A pair of columns can be dark only where their sums come near the
    // dark share of the band's rows; their means are divided out only
    // there, most of a page being paper.
    const float* sum = &b.sum[size_t(band) * w];
    const double least = kDarkBandInk * b.rows[band] * (1 - kMeanRounding);
    const float under = FloatAtMost(least);
    for (int x0 = 0; x0 < w; x0 += 4) {
      if (x0 + 4 < w && PairsUnder(sum + x0, under)) continue;
      for (int x = x0; x < std::min(w, x0 + 4); ++x) {
        if (double(sum[x]) + (x + 1 < w ? sum[x + 1] : 0.f) < least) continue;
        // Two columns at once: a thin rule that the turn carries across
        // a pixel's edge shares its ink between them.
        if (b.Mean(band, x) + (x + 1 < w ? b.Mean(band, x + 1) : 0.f) < kDarkBandInk) continue;
        if (band - runLast[x] > 1) runFirst[x] = band, runFull[x] = 0;
        runLast[x] = band;
        if (++runFull[x] > full[x]) full[x] = runFull[x], first[x] = runFirst[x], last[x] = band;
      }
    }
  }
  const int minBands = static_cast<int>(kRuleHeight * kLeastPixelsPerDot / kBandRows);
  std::vector<Column> cols;
  for (int x = 0; x < w; ++x) {
    if (full[x] < minBands || full[x] < kMinRunShare * (last[x] - first[x] + 1)) continue;
    if (!cols.empty() && x - cols.back().right <= kColumnJoinPixels) {
      Column& c = cols.back();
      if (full[x] > full[(c.left + c.right) / 2]) c.firstBand = first[x], c.lastBand = last[x];
      c.right = x;
      continue;
    }
    cols.push_back({x, x, first[x], last[x], 0});
  }
  for (Column& c : cols) ExtendRun(b, &c);
  const double drift = 2 + std::abs(shear) * w / kBandRows;
  auto alike = [&](const Column& p, const Column& q) {
    const int lp = p.lastBand - p.firstBand, lq = q.lastBand - q.firstBand;
    return std::abs(lp - lq) <= kLengthSlackBands + kLengthSlackShare * std::max(lp, lq) &&
           std::abs(p.firstBand - q.firstBand) <= drift;
  };
  size_t best = 0, bestCount = 0;
  for (size_t j = 0; j < cols.size(); ++j) {
    size_t n = 0;
    for (const Column& c : cols) n += alike(c, cols[j]);
    if (n > bestCount) best = j, bestCount = n;
  }
  std::vector<Column> grid;
  if (bestCount < 2) return grid;
  const Column ref = cols[best];
  for (const Column& c : cols)
    if (alike(c, ref)) grid.push_back(c);
  return grid;
}

/// Where band `band`'s ink first reaches half its level along
/// [lo, hi] from the left, px to a fraction, the level being the most
/// ink over the first `reach` px from `from`: the left edge of rules run
/// together. -1 where the band holds no ink there.
double LeftEdge(const Bands& b, int band, int lo, int hi, int from, int reach) {
  float level = 0;
  for (int x = from; x <= std::min(hi, from + reach); ++x) level = std::max(level, b.Mean(band, x));
  if (level <= 0) return -1;
  const float half = level / 2;
  for (int x = lo; x <= hi; ++x) {
    const float v = b.Mean(band, x);
    if (v < half) continue;
    // Between the centres of x - 1 and x, where the ink crosses half.
    const float prev = x > lo ? b.Mean(band, x - 1) : 0.f;
    return x - 0.5 + (half - prev) / std::max(1e-6f, v - prev);
  }
  return -1;
}

/// The skew the rules themselves show: each rule's ink centre band by
/// band, where the band lay before it was shifted, and one slope for all
/// of them, px of x per px down. A column wider than kMergedColumnRules
/// of the heaviest rules is many rules the scan ran together, whose
/// centre the text over them pulls about: its left edge, sharp where the
/// first heavy rule stands clear of the margin, gives its slope instead.
/// `fallback` when no rule gives one.
double RuleShear(const Bands& b, const std::vector<Column>& grid, double fallback) {
  double syy = 0, syc = 0;
  for (size_t i = 0; i < grid.size(); ++i) {
    const Column& c = grid[i];
    // The window stops halfway to the neighbours, whose ink would pull
    // the centre as the bands' whole-pixel shifts move them in and out.
    const int lo = std::max({0, c.left - kCentroidPadPixels, i ? (grid[i - 1].right + c.left) / 2 + 1 : 0});
    const int hi = std::min({b.width - 1, c.right + kCentroidPadPixels,
                             i + 1 < grid.size() ? (c.right + grid[i + 1].left) / 2 : b.width - 1});
    // px per dot from the rule's length, to the few per cent a band's
    // rows allow: enough to tell a rule from a ruler.
    const double perDot = double(c.lastBand - c.firstBand + 1) * kBandRows / kRuleHeight;
    const double heaviest = UnitRuleWidth(kHeaviestRuleUnit) * perDot;
    const bool merged = c.right - c.left + 1 > kMergedColumnRules * heaviest;
    std::vector<std::pair<double, double>> pts;
    for (int band = c.firstBand + 1; band < c.lastBand; ++band) {
      if (merged) {
        const int reach = static_cast<int>(std::ceil(heaviest)) + kCentroidPadPixels;
        const double edge = LeftEdge(b, band, lo, std::min(hi, c.left + reach), c.left, reach);
        if (edge >= 0) pts.push_back({(band + 0.5) * kBandRows, edge + b.shift[band]});
        continue;
      }
      double m = 0, mx = 0;
      for (int x = lo; x <= hi; ++x) {
        const double v = b.Mean(band, x);
        m += v, mx += v * x;
      }
      if (m > 0) pts.push_back({(band + 0.5) * kBandRows, mx / m + b.shift[band]});
    }
    if (pts.size() < 3) continue;
    double my = 0, mc = 0;
    for (auto& p : pts) my += p.first, mc += p.second;
    my /= pts.size(), mc /= pts.size();
    for (auto& p : pts) syy += (p.first - my) * (p.first - my), syc += (p.first - my) * (p.second - mc);
  }
  return syy > 0 ? syc / syy : fallback;
}

/// The pixel row where a rule's ink falls to half along its deskewed
/// columns [left, right], searched outward from `inside` towards
/// `outside`; -1 when the rule does not end there.
double EndRow(const InkImage& img, double shear, double midY, int left, int right, int inside,
              int outside) {
  const int dir = outside > inside ? 1 : -1;
  auto ink = [&](int y) {
    if (y < 0 || y >= img.height) return -1.0;
    const int shift = static_cast<int>(std::lround(shear * (y + 0.5 - midY)));
    double s = 0;
    for (int x = left - 1; x <= right + 1; ++x) s += img.At(x + shift, y);
    return s;
  };
  const double plateau = ink(inside);
  if (plateau <= 0) return -1;
  // A 1-bit scan's turned hairline breaks where its ink splits half and
  // half between two pixels, for up to a quarter of the rows over which
  // the turn carries it across one: no end, where the ink comes back.
  const int gapRows = img.bilevel ? static_cast<int>(std::min<double>(
                                        kBilevelGapMostRows, std::ceil(kBilevelGapShare / std::max(1e-9, std::abs(shear)))))
                                  : 0;
  auto comesBack = [&](int y) {
    for (int k = 1; k <= gapRows; ++k)
      if (const double v = ink(y + dir * k); v >= plateau / 2) return true;
    return false;
  };
  double prev = plateau;
  for (int y = inside + dir; y != outside; y += dir) {
    const double v = ink(y);
    if (v < 0) return -1;
    // Between the centres of the rows y - dir and y, where the ink
    // crosses half the plateau.
    if (v < plateau / 2 && !comesBack(y))
      return (y - dir + 0.5) + dir * (prev - plateau / 2) / std::max(1e-9, prev - v);
    prev = v;
  }
  return -1;
}

/// The rules' ends to the row, carried along the top line (square to
/// the rules) to the leftmost rule, into `s`'s topY, bottomY and
/// pixelsPerDotY.
void FindEnds(const InkImage& img, double shear, std::vector<Column>& grid, GridSighting* s) {
  std::vector<double> tops, bottoms;
  for (Column& c : grid) {
    c.centre = (c.left + c.right + 1) / 2.0;
    const int reach = kEndSearchBands * kBandRows;
    const double top = EndRow(img, shear, s->midY, c.left, c.right, (c.firstBand + 1) * kBandRows + reach / 2,
                              c.firstBand * kBandRows - reach);
    const double bottom = EndRow(img, shear, s->midY, c.left, c.right, c.lastBand * kBandRows - reach / 2,
                                 (c.lastBand + 1) * kBandRows + reach);
    if (top < 0 || bottom < 0) continue;
    tops.push_back(top + shear * (c.centre - grid[0].centre));
    bottoms.push_back(bottom + shear * (c.centre - grid[0].centre));
  }
  if (tops.empty()) {  // ends too ragged to find: the bands' own
    std::vector<double> lengths;
    for (const Column& c : grid) lengths.push_back((c.lastBand - c.firstBand + 1) * kBandRows);
    s->topY = grid[0].firstBand * kBandRows;
    s->bottomY = s->topY + Median(lengths);
  } else {
    // The top most rules share: numbers stand on the fifth units' tops
    // and lengthen them, a rule broken near its top ends low, each its
    // own way.
    s->topY = Mode(tops, kTopAgreeRows);
    s->bottomY = Median(bottoms);
  }
  s->pixelsPerDotY = (s->bottomY - s->topY) * std::sqrt(1 + shear * shear) / kRuleHeight;
}

/// out[x] += (1 - f) ink[x] + f ink[x + 1] for x in [0, n): four at a
/// time where the processor has four-lane floats, one at a time
/// otherwise, the same sums either way.
void AddBlended(const float* ink, float f, int n, float* out) {
  int x = 0;
#if defined(__SSE2__)
  const __m128 near = _mm_set1_ps(1 - f), far = _mm_set1_ps(f);
  for (; x + 4 <= n; x += 4) {
    const __m128 blend =
        _mm_add_ps(_mm_mul_ps(near, _mm_loadu_ps(ink + x)), _mm_mul_ps(far, _mm_loadu_ps(ink + x + 1)));
    _mm_storeu_ps(out + x, _mm_add_ps(_mm_loadu_ps(out + x), blend));
  }
#endif
  for (; x < n; ++x) out[x] += (1 - f) * ink[x] + f * ink[x + 1];
}

/// The short bands between the rules' ends, each deskewed column's ink
/// summed over the rows of each band: `sum[band * width + x]`, `rows` the
/// pixel rows each band summed, `inkedBands` how many bands hold ink in
/// each column.
struct ProfileBands {
  int count = 0, width = 0;
  std::vector<float> sum;
  std::vector<int> rows;
  std::vector<int> inkedBands;
};

/// `s`'s bands between its rules' ends, at either side of the page, the
/// top line tilted. Empty (count 0) when the rules are too short for
/// kMinInnerBands of them.
ProfileBands SumProfileBands(const InkImage& img, const GridSighting& s) {
  ProfileBands b;
  const double shear = s.shear;
  const double tiltRows = std::abs(shear) * img.width;
  const int y0 = std::max(0, static_cast<int>(s.topY + tiltRows + kProfileClearRows));
  const int y1 = std::min(img.height, static_cast<int>(s.bottomY - tiltRows - kProfileClearRows));
  const int bandRows = std::max(1, static_cast<int>(std::lround(kProfileBandDots * s.pixelsPerDotY)));
  const int step = std::max(1, static_cast<int>(std::lround(s.pixelsPerDotY)));
  const int count = (y1 - y0) / bandRows;
  if (count < kMinInnerBands) return b;
  const int w = img.width;
  b.count = count, b.width = w;
  std::vector<float>& sum = b.sum;
  sum.assign(size_t(count) * w, 0.f);
  b.rows.assign(count, 0);
  std::vector<float> ink(w);  // the pixel row's ink, each pixel looked up once for both its weights
  // Each column's inked bands, counted as each band is done and still at
  // hand: a column bare in more bands than the quantile's rank has it
  // 0, and need not be gathered.
  b.inkedBands.assign(w, 0);
  int counted = 0;  // bands counted so far
  auto countInked = [&](int upTo) {
    for (; counted < upTo; ++counted) {
      const float* in = &sum[size_t(counted) * w];
      for (int x = 0; x < w; ++x) b.inkedBands[x] += in[x] > 0;
    }
  };
  for (int y = y0; y < y0 + count * bandRows; y += step) {
    // Shifted by the fraction too: a thin rule must fall on the same
    // columns in every band, or the quantile takes its thinner bands.
    const double exact = shear * (y + 0.5 - s.midY);
    const int shift = static_cast<int>(std::floor(exact));
    const float f = static_cast<float>(exact - shift);
    const int band = (y - y0) / bandRows;
    countInked(band);
    float* out = &sum[size_t(band) * w];
    ++b.rows[band];
    const int lo = std::max(0, -shift), hi = std::min(w, w - shift - 1);
    if (lo >= hi) continue;
    img.RowInk(y, lo + shift, hi + shift + 1, ink.data() + lo + shift);
    AddBlended(ink.data() + lo + shift, f, hi - lo, out + lo);
  }
  countInked(count);
  return b;
}

/// `s`'s profile: each deskewed column's ink where most short bands
/// between the rules' ends (at either side of the page, the top line
/// tilted) are darker. False when the rules are too short for one.
bool FindProfile(const InkImage& img, GridSighting* s) {
  const ProfileBands b = SumProfileBands(img, *s);
  if (b.count == 0) return false;
  const int count = b.count, w = b.width;
  const std::vector<float>& sum = b.sum;
  const std::vector<int>& rows = b.rows;
  // Each column's quantile over the bands, a block of columns at a time:
  // gathered band by band, the sums are read in the order they lie.
  // Where every band summed as many rows (as they do unless the row step
  // does not divide the band), the quantile of the sums divided is the
  // quantile of the sums, divided: the division keeps their order.
  // Paper's ink is +0 to the bit and no sum is below it, so a column's
  // bare bands come first in its order: only its inked ones are gathered,
  // and where the bare ones pass the rank the quantile is 0 unsorted.
  s->profile.assign(w, 0.f);
  const bool evenRows = std::all_of(rows.begin(), rows.end(), [&](int n) { return n == rows[0]; });
  std::vector<float> columns(size_t(kProfileBlockColumns) * count);
  std::vector<int> inked(kProfileBlockColumns);
  const int rank = static_cast<int>(kProfileQuantile * (count - 1));
  std::vector<int> wanted;  // the block's columns whose quantile may not be 0
  for (int x0 = 0; x0 < w; x0 += kProfileBlockColumns) {
    const int n = std::min(kProfileBlockColumns, w - x0);
    wanted.clear();
    // A sum > 0 may still divide to 0, never the other way: counted as
    // inked, a column is gathered where it need not be, never passed over.
    for (int k = 0; k < n; ++k)
      if (count - b.inkedBands[x0 + k] <= rank) wanted.push_back(k);
    if (wanted.empty()) continue;
    std::fill(inked.begin(), inked.end(), 0);
    for (int band = 0; band < count; ++band) {
      const float* in = &sum[size_t(band) * w + x0];
      for (int k : wanted) {
        const float v = evenRows ? in[k] : in[k] / rows[band];
        if (v > 0) columns[size_t(k) * count + inked[k]++] = v;
      }
    }
    for (int k : wanted) {
      const int bare = count - inked[k];
      if (rank < bare) continue;
      const auto column = columns.begin() + size_t(k) * count;
      std::nth_element(column, column + (rank - bare), column + inked[k]);
      s->profile[x0 + k] = evenRows ? column[rank - bare] / rows[0] : column[rank - bare];
    }
  }
  return true;
}

/// The page's skew as a shear (px across per px down, about `midY`): of
/// the sweep's likely skews, the one under which the most rules stand
/// (the sharpest on a tie), refined along the rules' own slope. False
/// when no trial shows a rule.
bool FindShear(const InkImage& img, double midY, double* shear) {
  // A page's bands take an eighth of its bytes (a float for each 32
  // pixels): only the trial at hand is held, and the winner's made again,
  // so a page's sighting holds two sets at most.
  const Bands upright = SumBands(img, 0, midY, kSweepRowStep);
  size_t most = 0;
  double best = 0;
  auto tryShear = [&](double t) {  // the shear under which the most rules stand
    const size_t found = GridColumns(ShearBands(upright, t, midY), t).size();
    if (found > most) most = found, best = t;
  };
  const double range = std::tan(kSweepRangeDegrees * M_PI / 180.0);
  double paperShear = 0;
  const bool seeded = PaperShear(img.paper, &paperShear) && std::abs(paperShear) <= range;
  const std::vector<double> trials = SkewShears(upright, midY, img.height, seeded ? &paperShear : nullptr);
  for (double trial : trials) tryShear(trial);
  // Where the rules carry too little of the page's ink to set the
  // profile's sharpest shear (a 1-bit scan's hairlines, a pixel wide or
  // gone), that shear may stand off theirs by a few fine steps, which
  // drift them out of their columns down the page: the shears about
  // each peak, a fine step at a time out to the coarse step, say where
  // they stand. Only a page sighted nowhere else pays for the search.
  const double fine = double(kFineSweepColumns) / std::max(1, img.height);
  for (int k = 1; most == 0 && k <= kCoarseSweepColumns / kFineSweepColumns; ++k)
    for (double trial : trials)
      for (double t : {trial - k * fine, trial + k * fine}) tryShear(t);
  // Where the rules stand too close for the coarse sweep's wide columns
  // to part them (units of a few px, blurred into a grey band), their
  // shear makes no peak of its own, only a shoulder of the text's: every
  // shear over the range, a fine step apart, says where they stand.
  for (double t = -range; most == 0 && t <= range + 1e-12; t += fine) tryShear(t);
  if (most == 0) return false;
  const Bands sheared = ShearBands(upright, best, midY);
  *shear = RuleShear(sheared, GridColumns(sheared, best), best);
  return true;
}

}  // namespace

DotFrame GridSighting::Rough() const {
  DotFrame f;
  const double sc = pixelsPerDotY;
  f.xx = sc, f.xy = 0, f.yx = shear * sc, f.yy = sc;
  f.oy = topY;
  f.ox = leftX + shear * (topY - midY);
  return f;
}

bool SightGrid(const InkImage& img, GridSighting* s, std::string* error) {
  *s = GridSighting();
  *error = "no ruler grid found";
  s->midY = img.height / 2.0;
  // The bands summed once as scanned give the skew and, each shifted by
  // it, the rules. A second look along the rules' own slope, row by row,
  // keeps thin rules whole.
  double shear = 0;
  if (!FindShear(img, s->midY, &shear)) return false;
  const Bands bands = SumBands(img, shear, s->midY, kColumnRowStep);
  std::vector<Column> grid = GridColumns(bands, shear);
  if (grid.empty()) return false;
  s->shear = shear;
  int bandLo = 0, bandHi = bands.count - 1;
  for (const Column& c : grid) {
    bandLo = std::max(bandLo, c.firstBand + 1);
    bandHi = std::min(bandHi, c.lastBand - 1);
  }
  if (bandHi - bandLo < kMinInnerBands) return false;
  FindEnds(img, shear, grid, s);
  if (!FindProfile(img, s)) return false;
  for (Column& c : grid) {
    double m = 0, mx = 0;
    for (int x = c.left; x <= c.right; ++x) m += s->profile[x], mx += s->profile[x] * (x + 0.5);
    c.centre = m > 0 ? mx / m : (c.left + c.right + 1) / 2.0;
    s->columns.push_back(c.centre);
  }
  s->leftX = grid[0].centre;
  return true;
}

}  // namespace glyfrule
