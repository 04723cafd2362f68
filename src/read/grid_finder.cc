#include "read/grid_finder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "setup/grid_layout.h"

namespace glyfrule {

namespace {

constexpr int kBand = 32;  // pixel rows per band

/// A run of deskewed columns that are dark over most of the page.
struct Column {
  int left = 0, right = 0;  // inclusive
  int firstBand = 0, lastBand = 0;
  double centre = 0;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

double SkewShear(const InkImage& img) {
  PixOwner bin(pixThresholdToBinary(img.grey.get(), img.threshold));
  if (!bin) return 0;
  const bool big = img.width > 4000;
  l_float32 angle = 0, conf = 0;
  if (pixFindSkewSweepAndSearch(bin.get(), &angle, &conf, big ? 4 : 2, big ? 2 : 1, 5.0f,
                                1.0f, 0.01f) ||
      conf < 2.5f)
    return 0;
  return std::tan(angle * M_PI / 180.0);
}

/// The unit in pixels from the spacing of the rules found (grid[0], the
/// left edge, aside): every gap is a whole number of units, since some
/// light rules may be lost. The smallest spacing that several gaps share
/// is the first guess. Fails unless nearly every gap fits the unit.
bool UnitFromGaps(const std::vector<Column>& grid, double* unit) {
  std::vector<double> gaps;
  for (size_t i = 2; i < grid.size(); ++i) gaps.push_back(grid[i].centre - grid[i - 1].centre);
  if (gaps.size() < 3) return false;
  std::vector<double> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  double guess = 0;
  for (size_t k = 0; k + 2 < sorted.size() && guess == 0; ++k)
    if (sorted[k] > 0 && sorted[k + 2] <= 1.06 * sorted[k]) guess = sorted[k + 1];
  if (guess <= 0) return false;
  double sum = 0, units = 0;
  size_t fit = 0;
  for (double g : gaps) {
    const double n = std::round(g / guess);
    if (n < 1 || std::abs(g - n * guess) > 0.15 * guess) continue;
    sum += g, units += n, ++fit;
  }
  if (fit < 0.8 * gaps.size() || units <= 0) return false;
  *unit = sum / units;
  return true;
}

}  // namespace

/// One look for the ruler with the page deskewed by `shear`; on the way,
/// `*residual` gets what the rules themselves say is left of the skew.
bool SightOnce(const InkImage& img, double shear, int rowStep, RulerSighting* r,
               std::string* error, double* residual) {
  const double sampled = double(kBand) / rowStep;  // rows summed per full band
  const int w = img.width, h = img.height;
  *r = RulerSighting();
  r->shear = shear;
  r->midY = h / 2.0;
  *residual = 0;
  // Ink per band and deskewed column: a rule is dark in every band it
  // crosses, text only here and there.
  const int bands = (h + kBand - 1) / kBand;
  std::vector<float> sum(static_cast<size_t>(bands) * w, 0.f);
  for (int y = 0; y < h; y += rowStep) {
    const int shift = static_cast<int>(std::lround(r->shear * (y + 0.5 - r->midY)));
    float* out = &sum[static_cast<size_t>(y / kBand) * w];
    const int lo = std::max(0, -shift), hi = std::min(w, w - shift);
    const l_uint32* line = img.Line(y);
    for (int x = lo; x < hi; ++x) out[x] += img.AtInRow(line, x + shift);
  }
  // Each column's longest stretch of dark bands:
  // a rule's is its own length, whatever stands above or below it.
  std::vector<int> full(w, 0), first(w, -1), last(w, -1);
  std::vector<int> runFull(w, 0), runFirst(w, -1), runLast(w, -2);
  for (int b = 0; b < bands; ++b) {
    const float need = 0.45f * std::min(kBand, h - b * kBand) / rowStep;
    const float* row = &sum[static_cast<size_t>(b) * w];
    for (int x = 0; x < w; ++x) {
      if (row[x] < need) continue;
      if (b - runLast[x] > 1) runFirst[x] = b, runFull[x] = 0;
      runLast[x] = b;
      if (++runFull[x] > full[x]) full[x] = runFull[x], first[x] = runFirst[x], last[x] = b;
    }
  }
  // A rule is 2900 dots tall and the scan has 300 dpi or more.
  const int minBands = static_cast<int>(2900 * 0.8 / kBand * 0.6);
  std::vector<Column> cols;
  for (int x = 0; x < w; ++x) {
    if (full[x] < minBands || full[x] < 0.75 * (last[x] - first[x] + 1)) continue;
    if (!cols.empty() && x - cols.back().right <= 2) {
      Column& c = cols.back();
      c.right = x;
      if (full[x] > full[(c.left + c.right) / 2]) c.firstBand = first[x], c.lastBand = last[x];
      continue;
    }
    cols.push_back({x, x, first[x], last[x], 0});
  }
  // The grid's rules share their length and, along the skewed top line,
  // their top; a scanner's dark border or a stray line does not.
  const double drift = 2 + std::abs(shear) * w / kBand;
  auto alike = [&](const Column& a, const Column& b) {
    // The numbers on top of the fifth-unit rules lengthen those a little.
    const int la = a.lastBand - a.firstBand, lb = b.lastBand - b.firstBand;
    return std::abs(la - lb) <= 3 + 0.03 * std::max(la, lb) &&
           std::abs(a.firstBand - b.firstBand) <= drift;
  };
  size_t best = 0, bestCount = 0;
  for (size_t j = 0; j < cols.size(); ++j) {
    size_t n = 0;
    for (const Column& c : cols) n += alike(c, cols[j]);
    if (n > bestCount) best = j, bestCount = n;
  }
  if (bestCount < 2) {
    *error = "no ruler grid found";
    return false;
  }
  const Column ref = cols[best];
  std::vector<Column> grid;
  for (const Column& c : cols)
    if (alike(c, ref)) grid.push_back(c);
  {
    // What skew is left: each rule's centre band by band, one common slope.
    double n = 0, sy = 0, sc = 0, syy = 0, syc = 0;
    for (const Column& c : grid) {
      std::vector<std::pair<double, double>> pts;
      for (int b = c.firstBand + 1; b < c.lastBand; ++b) {
        double m = 0, mx = 0;
        for (int x = std::max(0, c.left - 6); x <= std::min(w - 1, c.right + 6); ++x) {
          const double v = sum[static_cast<size_t>(b) * w + x];
          m += v, mx += v * x;
        }
        if (m > 0) pts.push_back({(b + 0.5) * kBand, mx / m});
      }
      if (pts.size() < 3) continue;
      double my = 0, mc = 0;
      for (auto& p : pts) my += p.first, mc += p.second;
      my /= pts.size(), mc /= pts.size();
      for (auto& p : pts) {
        const double dy = p.first - my, dc = p.second - mc;
        syy += dy * dy, syc += dy * dc;
      }
      n += pts.size(), sy += 0, sc += 0;
    }
    if (syy > 0) *residual = syc / syy;
  }
  std::vector<double> len;
  int bandLo = 0, bandHi = bands;
  for (const Column& c : grid) {
    len.push_back(c.lastBand - c.firstBand + 1);
    bandLo = std::max(bandLo, c.firstBand + 1);
    bandHi = std::min(bandHi, c.lastBand - 1);
  }
  if (bandHi - bandLo < 10) {
    *error = "no ruler grid found";
    return false;
  }
  r->topY = grid[0].firstBand * kBand;
  r->bottomY = r->topY + Median(len) * kBand;
  r->pixelsPerDotY = Median(len) * kBand / double(kRuleHeight);
  const double s = r->pixelsPerDotY;
  // Ink per column over the bands every rule crosses; a rule's width is
  // its ink above the columns beside it, however the scan blurred it.
  std::vector<double> colMean(w, 0.0);
  for (int b = bandLo; b <= bandHi; ++b)
    for (int x = 0; x < w; ++x) colMean[x] += sum[static_cast<size_t>(b) * w + x] / (bandHi - bandLo + 1);
  std::vector<double> heavy;
  const int pad = static_cast<int>(std::ceil(1 + s));
  for (size_t i = 0; i < grid.size(); ++i) {
    Column& c = grid[i];
    const int lo = std::max(4, c.left - pad), hi = std::min(w - 5, c.right + pad);
    double left = 0, right = 0;
    for (int d = 1; d <= 4; ++d) left += colMean[lo - d] / 4, right += colMean[hi + d] / 4;
    const double base = std::min(left, right);
    double m = 0, mx = 0;
    for (int x = lo; x <= hi; ++x) {
      const double v = std::max(0.0, colMean[x] - base);
      m += v, mx += v * (x + 0.5);
    }
    c.centre = m > 0 ? mx / m : (c.left + c.right + 1) / 2.0;
    if (i > 0 && m / sampled >= 2.8 * s) heavy.push_back(c.centre);
  }
  // Text all around a light rule can darken it like a heavy one (light
  // strokes in a monospaced font line up down the page). Heavy rules
  // stand every fifth unit: where the rules found fix the unit, the heavy
  // rules are those of the fifth-unit phase most of them share.
  if (double unit = 0; !heavy.empty() && UnitFromGaps(grid, &unit)) {
    auto index = [&](double x) { return (x - grid[1].centre) / unit; };
    auto phase = [&](double x) { return static_cast<int>(((std::lround(index(x)) % 5) + 5) % 5); };
    int votes[5] = {};
    for (double x : heavy)
      if (std::abs(index(x) - std::round(index(x))) < 0.25) ++votes[phase(x)];
    const int common = static_cast<int>(std::max_element(votes, votes + 5) - votes);
    int runnerUp = 0;
    for (int k = 0; k < 5; ++k)
      if (k != common) runnerUp = std::max(runnerUp, votes[k]);
    if (votes[common] >= 3 && votes[common] >= 2 * runnerUp)
      std::erase_if(heavy, [&](double x) { return phase(x) != common; });
  }
  if (heavy.empty()) {
    *error = "the grid has no unit rules";
    return false;
  }
  r->edgeX = grid[0].centre;
  // Heavy rules stand every five units: their spacing, over the whole
  // ruler, gives the unit.
  // Tens and fives differ in width (and in what blurs into them), so the
  // spacing is taken between rules two apart.
  std::vector<double> gaps;
  for (size_t i = 2; i < heavy.size(); ++i) gaps.push_back((heavy[i] - heavy[i - 2]) / 2);
  if (gaps.empty())
    for (size_t i = 1; i < heavy.size(); ++i) gaps.push_back(heavy[i] - heavy[i - 1]);
  double step = gaps.empty() ? heavy[0] - r->edgeX : Median(gaps);
  if (step < 5 * 1.5 * s) {
    *error = "the grid's rules are too close together to count";
    return false;
  }
  std::vector<int> index(heavy.size());
  for (size_t i = 0; i < heavy.size(); ++i)
    index[i] = static_cast<int>(std::lround((heavy[i] - heavy[0]) / step));
  if (heavy.size() >= 2) {
    double mj = 0, mc = 0, sjj = 0, sjc = 0;
    for (size_t i = 0; i < heavy.size(); ++i) mj += index[i], mc += heavy[i];
    mj /= heavy.size(), mc /= heavy.size();
    for (size_t i = 0; i < heavy.size(); ++i)
      sjj += (index[i] - mj) * (index[i] - mj), sjc += (index[i] - mj) * (heavy[i] - mc);
    if (sjj > 0) step = sjc / sjj;
  }
  r->unitPixels = step / 5;
  const int u1 = 5 * static_cast<int>(std::lround((heavy[0] - r->edgeX) / step));
  if (u1 < 5) {
    *error = "the grid's left edge is missing";
    return false;
  }
  r->firstUnit = u1;
  r->topUnit = u1 + 5 * index.back();
  // Light rules beyond the last heavy one mean its successor, the top
  // rule, fell off the printable area.
  int seen = 0;
  const double q = std::max(2.0 + s, 0.4 * r->unitPixels);
  for (int j = 1; j <= 4; ++j) {
    const double x = r->edgeX + (r->topUnit + j) * r->unitPixels;
    if (x + q + 2 >= w) break;
    double peak = 0;
    for (int d = -static_cast<int>(1 + s); d <= static_cast<int>(1 + s); ++d)
      peak = std::max(peak, colMean[static_cast<int>(x) + d]);
    const double ridge = peak - 0.5 * (colMean[static_cast<int>(x - q)] + colMean[static_cast<int>(x + q)]);
    seen += ridge >= 0.05 * sampled;
  }
  if (seen >= 3) {
    r->topUnit += 5;
    r->topClipped = true;
  }
  return true;
}

bool SightRuler(const InkImage& img, RulerSighting* r, std::string* error) {
  double residual = 0;
  const double first = SkewShear(img);
  // A first, sparser look (every fourth pixel row) finds the rules' slope.
  const bool ok = SightOnce(img, first, 4, r, error, &residual);
  if (!ok && residual == 0) return false;
  // A second look along the rules' own slope keeps thin rules whole.
  return SightOnce(img, first + residual, 2, r, error, &residual);
}

bool FitDotFrame(const InkImage& img, const RulerSighting& r, int rowLength, DotFrame* frame,
                 std::string* error) {
  const double sx = r.unitPixels / rowLength;  // px per dot along x
  std::vector<int> units{0};
  for (int u = r.firstUnit; u <= r.topUnit; ++u) units.push_back(u);
  auto centreDots = [&](int u) {
    return u == 0 ? kLeftEdgeWidth / 2.0 : u * double(rowLength) + UnitRuleWidth(u) / 2.0;
  };
  auto widthDots = [&](int u) { return u == 0 ? double(kLeftEdgeWidth) : UnitRuleWidth(u); };
  // x: the centre of every rule, line by line down the page.
  const double margin = 2.0 * kBand;
  auto gapDots = [&](int a, int b) {  // white dots between rules a < b
    if (a < 0 || b > r.topUnit) return 1e9;
    return (b == 0 ? 0.0 : b * double(rowLength)) - (a == 0 ? 0.0 : a * double(rowLength)) -
           widthDots(a);
  };
  double a[3], b[3];
  const double step = std::max(3.0, std::round(2 * r.pixelsPerDotY));  // every other dot or so
  // x: the centre of every rule with room beside it, line by line down the
  // page; measured twice, the second time in windows the first fit placed.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<PlaneSample> xs;
    for (int u : units) {
      // A rule whose neighbours blur into it has no clean centre.
      const int before = u == 0 ? -1 : (u == r.firstUnit ? 0 : u - 1);
      const double gap = std::min(gapDots(before, u),
                                  u < r.topUnit ? gapDots(u, u == 0 ? r.firstUnit : u + 1) : 1e9);
      if (gap < 3) continue;
      const double deskewed = r.edgeX + (centreDots(u) - 1.0) * sx;
      const double half = std::min((widthDots(u) / 2 + 2) * sx + 1, (widthDots(u) + gap) / 2 * sx);
      const double tilt = r.shear * (deskewed - r.edgeX);  // the top line is square to the rules
      for (double py = r.topY - tilt + margin; py < r.bottomY - tilt - margin; py += step) {
        const double x = pass == 0 ? deskewed + r.shear * (py + 0.5 - r.midY)
                                   : (centreDots(u) - a[0] - a[2] * (py + 0.5)) / a[1];
        const int i0 = static_cast<int>(std::lround(x - half)), i1 = static_cast<int>(std::lround(x + half));
        if (i0 < 0 || i1 >= img.width) break;
        const int y = static_cast<int>(py);
        const float e0 = img.At(i0, y), e1 = img.At(i1, y);
        if (e0 > 0.3f || e1 > 0.3f) continue;  // a glyph touches the rule here
        const float base = std::min(e0, e1);
        double m = 0, mx = 0;
        for (int i = i0; i <= i1; ++i) {
          const double v = std::max(0.f, img.At(i, y) - base);
          m += v, mx += v * (i + 0.5);
        }
        if (m < 0.4 * widthDots(u) * sx) continue;
        xs.push_back({mx / m, y + 0.5, centreDots(u)});
      }
    }
    if (xs.size() < 20 || !FitPlane(xs, 0.25, a) || !(std::abs(a[1]) > 0)) {
      *error = "cannot measure the grid's rules";
      return false;
    }
  }
  // y: the rules' bottom ends (2900) and the left edge's top end (0).
  std::vector<PlaneSample> ys;
  auto lineX = [&](double X, double py) { return (X - a[0] - a[2] * py) / a[1]; };
  auto along = [&](double X, double py) {
    bool inside = true;
    const float v = img.Sample(lineX(X, py), py, &inside);
    return inside ? v : -1.f;
  };
  const int reach = 3 * kBand;
  for (int u : units) {
    if (u != 0 && UnitRuleWidth(u) < 4) continue;
    const double X = centreDots(u);
    const double tilt = r.shear * (X - 1.0) * sx;
    for (int end = 0; end < 2; ++end) {
      if (end == 1 && u != 0) break;  // numbers stand on the tops of the unit rules
      const double dir = end == 0 ? 1 : -1;  // outwards: down at the bottom, up at the top
      const double from = (end == 0 ? r.bottomY : r.topY) - tilt - dir * reach;
      std::vector<double> inner;
      for (int k = 0; k < reach / 2; ++k) inner.push_back(along(X, from - dir * k + 0.5));
      const double plateau = Median(inner);
      if (plateau < 0.3) continue;
      const double halfLevel = plateau / 2;
      double prev = along(X, from + 0.5);
      for (int k = 1; k < 2 * reach; ++k) {
        const double py = from + dir * k + 0.5;
        const double v = along(X, py);
        if (v < 0) break;
        if (v < halfLevel && prev >= halfLevel) {
          bool clear = true;
          for (int j = 1; j <= 6 && clear; ++j) {
            const double t = along(X, py + dir * j);
            clear = t >= 0 && t < halfLevel;
          }
          if (!clear) { prev = v; continue; }
          const double cross = py - dir * (halfLevel - v) / (prev - v);
          ys.push_back({lineX(X, cross), cross, end == 0 ? double(kRuleHeight) : 0.0});
          break;
        }
        prev = v;
      }
    }
  }
  bool haveTop = false;
  for (const PlaneSample& p : ys) haveTop |= p.v == 0;
  if (!haveTop || ys.size() < 3 || !FitPlane(ys, 0.5, b) || !InvertToFrame(a, b, frame)) {
    *error = "cannot find the ends of the grid's rules";
    return false;
  }
  return true;
}

}  // namespace glyfrule
