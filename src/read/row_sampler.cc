// The rows stage: sums a band of the flattened page into one column profile
// per dot, masking the columns the rules hide and taking off what their
// flanks leave.
#include "read/row_sampler.h"

#include <algorithm>
#include <cmath>

#include "setup/grid_layout.h"

namespace glyfrule {

double EdgeDotsAt(double pixelsPerDot) {
  return pixelsPerDot >= kSharpPixelsPerDot ? kEdgePlacedDots : std::max(kEdgePlacedDots, 0.5 / pixelsPerDot);
}

bool InkAt(const RowProfile& p, double x, double* ink) {
  const double at = x + p.origin;
  const int j = static_cast<int>(std::floor(at));
  if (j < 0 || j + 1 >= static_cast<int>(p.ink.size()) || !p.valid[j] || !p.valid[j + 1]) return false;
  *ink = p.ink[j] + (p.ink[j + 1] - p.ink[j]) * (at - j);
  return true;
}

namespace {

/// This thread's store for a band's samples, kept from band to band of a
/// page (ReleaseSampleStore ends it): a band is megabytes, which malloc
/// would map afresh each time and the kernel zero page by page. Its size
/// is the largest band of the page, in dots whatever the scan's
/// resolution.
std::vector<float>& SampleStore() {
  thread_local std::vector<float> store;
  return store;
}

/// The band's samples, line by line (`ink[line * columns + i]`, in this
/// thread's SampleStore: one band's at a time), and per column what the
/// rules leave there and whether it shows the glyph. A sample of a column
/// that is not valid is left as it was and means nothing.
struct BandSamples {
  int columns = 0, lines = 0;
  int sampled = 0;  ///< columns [0, sampled) may show the image; the rest are invalid
  float* ink = nullptr;
  std::vector<float> rule;  ///< the residue's share per sample
  std::vector<unsigned char> valid;
  double edgeDots = kEdgePlacedDots;  ///< as RowProfile::edgeDots, from the frame's x scale as captured
};

/// Columns to sample beyond the last one whose every line lies on the
/// image: SampleAlong steps along a line by adding, so its samples may
/// differ from ToPixel's by a rounding error, and a column this far past
/// is off the image whichever way that falls.
constexpr int kPastImageColumns = 2;

/// How many of `band`'s columns, from the first, SampleAlong may find on
/// `img`. A column's samples run straight from its top line to its
/// bottom one, and the image is convex: the column lies on the image
/// where both ends do, and those columns are one run. The columns past
/// it are off the image on some line, which makes them invalid, so a
/// page cut short on the right (a crop, a scan of part of the sheet)
/// need not have them sampled line by line.
int ColumnsOnImage(const InkImage& img, const DotFrame& f, const BandSpec& band, int columns) {
  auto onImage = [&](int i, int y) {
    double px, py;
    f.ToPixel(band.xFrom + i + 0.5, y + 0.5, &px, &py);
    const double fx = px - 0.5, fy = py - 0.5;  // as SampleAlong tests a sample
    return fx >= 0 && fy >= 0 && fx < img.width - 1 && fy < img.height - 1;
  };
  int last = columns - 1;
  while (last >= 0 && !(onImage(last, band.yTop) && onImage(last, band.yBottom - 1))) --last;
  return std::min(columns, last + 1 + kPastImageColumns);
}

BandSamples Sample(const InkImage& img, const DotFrame& f, const GridMetrics& metrics,
                   const BandSpec& band, const RowProfile* residue, float flankLimit) {
  BandSamples s;
  s.columns = band.xTo - band.xFrom;
  s.lines = band.yBottom - band.yTop;
  std::vector<float>& store = SampleStore();
  if (const size_t size = static_cast<size_t>(std::max(0, s.columns)) * std::max(0, s.lines); store.size() < size)
    store.resize(size);
  s.ink = store.data();
  s.rule.assign(s.columns, 0.f);
  s.valid.assign(s.columns, 1);
  s.edgeDots = EdgeDotsAt(std::hypot(f.xx, f.xy) * img.capturedPixelsPerPixel);
  const int origin = -band.xFrom;
  // A rule's own dots show nothing of the glyph.
  auto mask = [&](int left, int width) {
    for (int i = std::max(0, left + origin); i <= std::min(s.columns - 1, left + width - 1 + origin); ++i)
      s.valid[i] = 0;
  };
  mask(0, kLeftEdgeWidth);
  for (int u = FirstUnit(metrics); u <= metrics.rulerTop; ++u)
    mask(u * metrics.rowLength, UnitRuleWidth(u));
  if (residue) {
    for (int i = 0; i < s.columns; ++i) {
      const int j = i - origin + residue->origin;
      const float r = j >= 0 && j < static_cast<int>(residue->ink.size()) && residue->valid[j]
                          ? residue->ink[j]
                          : 1.f;
      if (r > flankLimit) s.valid[i] = 0;
      else s.rule[i] = r;
    }
  }
  s.sampled = s.lines > 0 ? ColumnsOnImage(img, f, band, s.columns) : 0;
  std::fill(s.valid.begin() + s.sampled, s.valid.end(), 0);
  // Line by line, so that neighbouring samples come from neighbouring
  // pixels.
  for (int line = 0; line < s.lines; ++line) {
    double px, py;
    f.ToPixel(band.xFrom + 0.5, band.yTop + line + 0.5, &px, &py);
    img.SampleAlong(px, py, f.xx, f.xy, s.sampled, s.valid.data(), &s.ink[static_cast<size_t>(line) * s.columns]);
  }
  return s;
}

/// Column sums over lines [first, last), the rules' share taken off: ink
/// combines as v = r + g (1 - r), so the glyph's share is (v - r) / (1 - r).
RowProfile Sum(const BandSamples& s, const BandSpec& band, int first, int last) {
  RowProfile p;
  p.origin = -band.xFrom;
  p.valid = s.valid;
  p.edgeDots = s.edgeDots;
  std::vector<double> ink(s.columns, 0.0);
  for (int line = first; line < last; ++line) {
    const float* row = &s.ink[static_cast<size_t>(line) * s.columns];
    for (int i = 0; i < s.sampled; ++i) ink[i] += row[i];
  }
  p.ink.assign(s.columns, 0.f);
  const int height = last - first;
  for (int i = 0; i < s.sampled; ++i) {
    const float r = s.rule[i];
    if (p.valid[i]) p.ink[i] = std::max(0.f, static_cast<float>((ink[i] - r * height) / (1 - r)));
  }
  return p;
}

}  // namespace

void ReleaseSampleStore() {
  std::vector<float>().swap(SampleStore());
}

RowProfile SampleBand(const InkImage& img, const DotFrame& f, const GridMetrics& metrics,
                      const BandSpec& band, const RowProfile* residue, float flankLimit) {
  const BandSamples s = Sample(img, f, metrics, band, residue, flankLimit);
  return Sum(s, band, 0, s.lines);
}

RowProfile SampleInkedLines(const InkImage& img, const DotFrame& f, const GridMetrics& metrics,
                            const BandSpec& band, const RowProfile& residue, BandSpec* used,
                            float flankLimit) {
  BandSamples s = Sample(img, f, metrics, band, &residue, flankLimit);
  // A line is inked where samples well above what a flank leaves add up
  // to a dot or more, and to a fiftieth of the richest line; the flanks
  // that only `flankLimit` admits are too rough to say.
  std::vector<int> clear;  // the columns that say
  std::vector<float> scale;
  for (int i = 0; i < s.columns; ++i)
    if (s.valid[i] && s.rule[i] <= kFlankLimit) clear.push_back(i), scale.push_back(1 / (1 - s.rule[i]));
  std::vector<double> sums(s.lines, 0.0);
  double richest = 0;
  for (int line = 0; line < s.lines; ++line) {
    const float* row = &s.ink[static_cast<size_t>(line) * s.columns];
    double sum = 0;
    for (size_t c = 0; c < clear.size(); ++c) {
      const int i = clear[c];
      const float g = (row[i] - s.rule[i]) * scale[c];
      if (g > 0.25f) sum += g;
    }
    sums[line] = sum;
    richest = std::max(richest, sum);
  }
  const double level = std::max(1.0, 0.02 * richest);
  int first = 0, last = s.lines;
  while (first < s.lines && sums[first] < level) ++first;
  while (last > first && sums[last - 1] < level) --last;
  if (first == last) first = 0, last = s.lines;  // blank: as SampleBand
  // Blur spreads a glyph's top and bottom edges over a dot or two.
  const int beside = 3;
  first = std::max(0, first - beside), last = std::min(s.lines, last + beside);
  if (used) *used = {band.yTop + first, band.yTop + last, band.xFrom, band.xTo};
  // A scan's rules do not look quite the same all down the page: where
  // the band has lines enough clear of the row, what the rules leave is
  // measured there, beside the row, rather than in the clean band far
  // above. Samples dark enough to be ink are no rule's flank.
  const int apart = 2, enough = 16;
  std::vector<int> blank;
  for (int line = 0; line < s.lines; ++line)
    if (line < first - apart || line >= last + apart) blank.push_back(line);
  if (static_cast<int>(blank.size()) < enough) return Sum(s, band, first, last);
  std::vector<int> flanked;  // the columns where the rules leave something
  for (int i = 0; i < s.columns; ++i)
    if (s.valid[i] && s.rule[i] > 0) flanked.push_back(i);
  std::vector<double> sum(flanked.size(), 0.0);
  std::vector<int> count(flanked.size(), 0);
  for (int line : blank) {  // line by line, as the samples lie
    const float* row = &s.ink[static_cast<size_t>(line) * s.columns];
    for (size_t c = 0; c < flanked.size(); ++c)
      if (const float v = row[flanked[c]]; v <= 0.3f) sum[c] += v, ++count[c];
  }
  for (size_t c = 0; c < flanked.size(); ++c)
    if (2 * count[c] >= static_cast<int>(blank.size())) s.rule[flanked[c]] = static_cast<float>(sum[c] / count[c]);
  return Sum(s, band, first, last);
}

}  // namespace glyfrule
