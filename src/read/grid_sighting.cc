// Sighting the grid: its skew, its rules' ends and its vertical scale,
// before the job is known.
#include <algorithm>
#include <cmath>
#include <vector>

#include "read/registration.h"
#include "setup/grid_layout.h"

namespace glyfrule {

namespace {

// Tunables of the sighting, in the style of Leptonica's skew.c.
//
// The skew search, on the page turned a quarter so that the rules are
// long lines along the search's direction.
constexpr float kSweepRangeDegrees = 4.0f;  // scans come turned up to 3 deg; one more shows the peak's far side
constexpr float kSweepDeltaDegrees = 0.5f;  // sweep step; the binary search refines the best step
constexpr float kMinBsDeltaDegrees = 0.01f; // the search's end: 0.01 deg drifts a rule 0.5 dot down its length
constexpr float kMinSkewConfidence = 2.5f;  // Leptonica's peak-to-mean ratio below which the angle is noise
constexpr int kWideScanPixels = 4000;       // px wide: past this (about 450 dpi) the search works reduced more
//
// Bands and dark columns.
constexpr int kBandRows = 32;                // px: rows summed per band; a speck fills a band or two, never a rule's run
constexpr float kDarkBandInk = 0.45f;        // a band's mean ink where a column counts as dark: a thin rule's middle
constexpr double kLeastPixelsPerDot = 0.48;  // below this (about 145 dpi) rules are too short to be sighted at all
constexpr double kMinRunShare = 0.75;        // a rule is dark over this share of its stretch (a hair may cut it)
constexpr int kColumnJoinPixels = 2;         // dark columns this close are one rule (blur splits none wider)
constexpr double kLengthSlackBands = 3;      // rules' lengths agree to this; numbers atop some lengthen them
constexpr double kLengthSlackShare = 0.03;   // and to this share of their length
constexpr int kCentroidPadPixels = 6;        // px either side of a rule whose ink gives its centre in a band
constexpr int kMinInnerBands = 10;           // bands every rule crosses, for a profile worth having
//
// The profile.
constexpr double kProfileQuantile = 0.2;  // a column's ink where 4 bands in 5 are darker: text reaches it
                                          // only where it inks a column over 4 fifths of the page; a rule
                                          // broken over a fifth of its length still shows whole
constexpr double kProfileBandDots = 4;    // rows of a profile band, dots: far under a line of the smallest
                                          // type, so the blank between rows of text leaves paper in it
constexpr double kProfileClearRows = 64;  // px kept clear of the rules' ends, where numbers stand
constexpr int kEndSearchBands = 2;        // bands either side of a rule's rough end searched for the exact row

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

/// The page's skew as x drift per pixel down, from its longest lines:
/// the rules, which turned a quarter lie along Leptonica's search. Zero
/// when the search finds no clear angle; the rules' own slope corrects it.
double SkewShear(const InkImage& img) {
  PixOwner bin(pixThresholdToBinary(img.grey.get(), img.threshold));
  if (!bin) return 0;
  PixOwner turned(pixRotate90(bin.get(), 1));
  if (!turned) return 0;
  const bool wide = img.width > kWideScanPixels;
  l_float32 angle = 0, conf = 0;
  if (pixFindSkewSweepAndSearch(turned.get(), &angle, &conf, wide ? 4 : 2, wide ? 2 : 1,
                                kSweepRangeDegrees, kSweepDeltaDegrees, kMinBsDeltaDegrees) ||
      conf < kMinSkewConfidence)
    return 0;
  // Turned clockwise, a rule x = x0 + t y becomes a line of slope -t, and
  // Leptonica's angle deskews it: tan(angle) is t.
  return std::tan(angle * M_PI / 180.0);
}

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
  float Mean(int b, int x) const { return rows[b] ? sum[size_t(b) * width + x] / rows[b] : 0.f; }
};

Bands SumBands(const InkImage& img, double shear, double midY, int rowStep) {
  Bands b;
  b.width = img.width;
  b.count = (img.height + kBandRows - 1) / kBandRows;
  b.sum.assign(size_t(b.count) * b.width, 0.f);
  b.rows.assign(b.count, 0);
  for (int y = 0; y < img.height; y += rowStep) {
    const int shift = static_cast<int>(std::lround(shear * (y + 0.5 - midY)));
    float* out = &b.sum[size_t(y / kBandRows) * b.width];
    ++b.rows[y / kBandRows];
    const int lo = std::max(0, -shift), hi = std::min(b.width, b.width - shift);
    const l_uint32* line = img.Line(y);
    for (int x = lo; x < hi; ++x) out[x] += img.AtInRow(line, x + shift);
  }
  return b;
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
    for (int x = 0; x < w; ++x) {
      if (b.Mean(band, x) < kDarkBandInk) continue;
      if (band - runLast[x] > 1) runFirst[x] = band, runFull[x] = 0;
      runLast[x] = band;
      if (++runFull[x] > full[x]) full[x] = runFull[x], first[x] = runFirst[x], last[x] = band;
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

/// What skew the rules show after deskewing: each rule's ink centre band
/// by band, one slope for all of them, px of x per px down.
double ResidualShear(const Bands& b, const std::vector<Column>& grid) {
  double syy = 0, syc = 0;
  for (const Column& c : grid) {
    std::vector<std::pair<double, double>> pts;
    for (int band = c.firstBand + 1; band < c.lastBand; ++band) {
      double m = 0, mx = 0;
      for (int x = std::max(0, c.left - kCentroidPadPixels);
           x <= std::min(b.width - 1, c.right + kCentroidPadPixels); ++x) {
        const double v = b.Mean(band, x);
        m += v, mx += v * x;
      }
      if (m > 0) pts.push_back({(band + 0.5) * kBandRows, mx / m});
    }
    if (pts.size() < 3) continue;
    double my = 0, mc = 0;
    for (auto& p : pts) my += p.first, mc += p.second;
    my /= pts.size(), mc /= pts.size();
    for (auto& p : pts) syy += (p.first - my) * (p.first - my), syc += (p.first - my) * (p.second - mc);
  }
  return syy > 0 ? syc / syy : 0;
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
  double prev = plateau;
  for (int y = inside + dir; y != outside; y += dir) {
    const double v = ink(y);
    if (v < 0) return -1;
    // Between the centres of the rows y - dir and y, where the ink
    // crosses half the plateau.
    if (v < plateau / 2) return (y - dir + 0.5) + dir * (prev - plateau / 2) / std::max(1e-9, prev - v);
    prev = v;
  }
  return -1;
}

/// One look at the page deskewed by `shear`.
bool SightOnce(const InkImage& img, double shear, int rowStep, GridSighting* s, Bands* bands,
               std::vector<Column>* grid) {
  s->shear = shear;
  s->midY = img.height / 2.0;
  *bands = SumBands(img, shear, s->midY, rowStep);
  *grid = GridColumns(*bands, shear);
  return !grid->empty();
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
  Bands bands;
  std::vector<Column> grid;
  // A sparse look (every fourth row) along Leptonica's angle finds the
  // rules; a second along their own slope keeps thin rules whole.
  double shear = SkewShear(img);
  if (!SightOnce(img, shear, 4, s, &bands, &grid)) return false;
  shear += ResidualShear(bands, grid);
  if (!SightOnce(img, shear, 2, s, &bands, &grid)) return false;
  int bandLo = 0, bandHi = bands.count - 1;
  for (const Column& c : grid) {
    bandLo = std::max(bandLo, c.firstBand + 1);
    bandHi = std::min(bandHi, c.lastBand - 1);
  }
  if (bandHi - bandLo < kMinInnerBands) return false;
  // The rules' ends to the row: each rule's length, and its ends carried
  // along the top line (square to the rules) to the leftmost rule.
  std::vector<double> lengths, tops, bottoms;
  for (Column& c : grid) {
    c.centre = (c.left + c.right + 1) / 2.0;
    const int reach = kEndSearchBands * kBandRows;
    const double top = EndRow(img, shear, s->midY, c.left, c.right, (c.firstBand + 1) * kBandRows + reach / 2,
                              c.firstBand * kBandRows - reach);
    const double bottom = EndRow(img, shear, s->midY, c.left, c.right, c.lastBand * kBandRows - reach / 2,
                                 (c.lastBand + 1) * kBandRows + reach);
    if (top < 0 || bottom < 0) continue;
    lengths.push_back(bottom - top);
    tops.push_back(top + shear * (c.centre - grid[0].centre));
    bottoms.push_back(bottom + shear * (c.centre - grid[0].centre));
  }
  if (lengths.empty()) {
    for (const Column& c : grid) lengths.push_back((c.lastBand - c.firstBand + 1) * kBandRows);
    s->topY = grid[0].firstBand * kBandRows;
    s->bottomY = s->topY + Median(lengths);
  } else {
    s->topY = Median(tops);
    s->bottomY = Median(bottoms);
  }
  s->pixelsPerDotY = Median(lengths) * std::sqrt(1 + shear * shear) / kRuleHeight;
  // The profile: each column's ink where most short bands between the
  // rules' ends (at either side of the page, the top line tilted) are darker.
  const double tiltRows = std::abs(shear) * img.width;
  const int y0 = static_cast<int>(s->topY + tiltRows + kProfileClearRows);
  const int y1 = static_cast<int>(s->bottomY - tiltRows - kProfileClearRows);
  const int bandRows = std::max(1, static_cast<int>(std::lround(kProfileBandDots * s->pixelsPerDotY)));
  const int step = std::max(1, static_cast<int>(std::lround(s->pixelsPerDotY)));
  const int count = (y1 - y0) / bandRows;
  if (count < kMinInnerBands) return false;
  const int w = img.width;
  std::vector<float> sum(size_t(count) * w, 0.f);
  std::vector<int> rows(count, 0);
  for (int y = y0; y < y0 + count * bandRows; y += step) {
    const int shift = static_cast<int>(std::lround(shear * (y + 0.5 - s->midY)));
    const int band = (y - y0) / bandRows;
    float* out = &sum[size_t(band) * w];
    ++rows[band];
    const int lo = std::max(0, -shift), hi = std::min(w, w - shift);
    const l_uint32* line = img.Line(y);
    for (int x = lo; x < hi; ++x) out[x] += img.AtInRow(line, x + shift);
  }
  s->profile.assign(w, 0.f);
  std::vector<float> column(count);
  const size_t rank = static_cast<size_t>(kProfileQuantile * (count - 1));
  for (int x = 0; x < w; ++x) {
    for (int band = 0; band < count; ++band) column[band] = sum[size_t(band) * w + x] / rows[band];
    std::nth_element(column.begin(), column.begin() + rank, column.end());
    s->profile[x] = column[rank];
  }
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
