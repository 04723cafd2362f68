#include "read/row_sampler.h"

#include <algorithm>
#include <cmath>

#include "setup/grid_layout.h"

namespace glyfrule {

RowProfile SampleBand(const InkImage& img, const DotFrame& f, const GridMetrics& metrics,
                      const BandSpec& band, const RowProfile* residue) {
  RowProfile p;
  const int n = band.xTo - band.xFrom;
  p.origin = -band.xFrom;
  p.ink.assign(n, 0.f);
  p.valid.assign(n, 1);
  for (int i = 0; i < n; ++i) {
    const double X = i + band.xFrom + 0.5;
    double ink = 0;
    double px, py;
    f.ToPixel(X, band.yTop + 0.5, &px, &py);
    for (int Y = band.yTop; Y < band.yBottom; ++Y, px += f.yx, py += f.yy) {
      bool inside = true;
      ink += img.Sample(px, py, &inside);
      if (!inside) {
        p.valid[i] = 0;
        break;
      }
    }
    p.ink[i] = static_cast<float>(ink);
  }
  // A rule's own dots show nothing of the glyph; its blurred flanks do,
  // once what the rule adds there (`residue`) is taken off: ink combines
  // as v = r + g (1 - r), so the glyph's share is (v - r) / (1 - r).
  auto mask = [&](int left, int width) {
    for (int i = std::max(0, left + p.origin); i <= std::min(n - 1, left + width - 1 + p.origin); ++i)
      p.valid[i] = 0;
  };
  mask(0, kLeftEdgeWidth);
  for (int u = FirstUnit(metrics); u <= metrics.rulerTop; ++u)
    mask(u * metrics.rowLength, UnitRuleWidth(u));
  const int height = band.yBottom - band.yTop;
  for (int i = 0; i < n; ++i) {
    if (p.valid[i] && residue) {
      const int j = i - p.origin + residue->origin;
      const float r = j >= 0 && j < static_cast<int>(residue->ink.size()) && residue->valid[j]
                          ? residue->ink[j]
                          : 1.f;
      if (r > 0.03f) p.valid[i] = 0;
      else p.ink[i] = std::max(0.f, (p.ink[i] - r * height) / (1 - r));
    }
    if (!p.valid[i]) p.ink[i] = 0;
  }
  return p;
}

}  // namespace glyfrule
