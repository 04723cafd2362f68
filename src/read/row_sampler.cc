#include "read/row_sampler.h"

#include <algorithm>
#include <cmath>

#include "setup/grid_layout.h"

namespace glyfrule {

RowProfile SampleBand(const InkImage& img, const DotFrame& f, const GridMetrics& metrics,
                      const BandSpec& band, double pixelsPerDot, const RowProfile* residue) {
  RowProfile p;
  const int n = band.xTo - band.xFrom;
  p.origin = -band.xFrom;
  p.ink.assign(n, 0.f);
  p.valid.assign(n, 1);
  for (int i = 0; i < n; ++i) {
    const double X = i + band.xFrom + 0.5;
    double ink = 0;
    for (int Y = band.yTop; Y < band.yBottom; ++Y) {
      double px, py;
      f.ToPixel(X, Y + 0.5, &px, &py);
      bool inside = true;
      ink += img.Sample(px, py, &inside);
      if (!inside) {
        p.valid[i] = 0;
        break;
      }
    }
    p.ink[i] = static_cast<float>(ink);
  }
  // A rule darkens its own dots and, through the scan's blur, about a
  // pixel to either side.
  const double widen = 1.0 + 0.5 / pixelsPerDot;
  auto mask = [&](double left, double width) {
    const int a = static_cast<int>(std::ceil(left - widen)) + p.origin;
    const int b = static_cast<int>(std::floor(left + width - 1 + widen)) + p.origin;
    for (int i = std::max(0, a); i <= std::min(n - 1, b); ++i) p.valid[i] = 0;
  };
  mask(0, kLeftEdgeWidth);
  for (int u = FirstUnit(metrics); u <= metrics.rulerTop; ++u)
    mask(double(u) * metrics.rowLength, UnitRuleWidth(u));
  const int height = band.yBottom - band.yTop;
  for (int i = 0; i < n; ++i) {
    if (!p.valid[i]) {
      p.ink[i] = 0;
      continue;
    }
    if (residue) {
      const int j = i - p.origin + residue->origin;
      if (j >= 0 && j < static_cast<int>(residue->ink.size()))
        p.ink[i] = std::max(0.f, p.ink[i] - residue->ink[j] * height);
    }
  }
  return p;
}

}  // namespace glyfrule
