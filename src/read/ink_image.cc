// The ink image: a page in grey, its surround painted paper and its light
// levelled, with a table from grey level to ink that puts the paper and
// its noise at 0 and solid ink at 1.
#include "read/ink_image.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "read/even_light.h"

namespace glyfrule {

namespace {

// Tunables of the ink levels.
//
// The page's split into ink and paper levels (Leptonica's
// pixSplitDistributionFgBg over its grey histogram).
constexpr float kSplitScoreShare = 0.1f;  // the threshold is the histogram's least among the splits that
                                          // score within this share of the best (Leptonica's scorefract,
                                          // at its typical value)
constexpr int kSplitSubsample = 4;        // px: the split counts one pixel in this many each way, plenty
                                          // for a page of millions
constexpr int kHistogramSubsample = 3;    // px: likewise for the histogram the paper's level comes from
// The paper's level and its noise.
constexpr double kPaperLevelShare = 0.25;  // of the light pixels (at or above the split): the paper's
                                           // level is the one this share of them reach or pass
constexpr double kSpreadToSigma = 1.6;     // the levels' rms spread above the paper's level, to the
                                           // noise's sigma (half-normal)
constexpr double kNoiseSigmas = 4.0;       // the dead zone below the paper's level, in the noise's sigmas
constexpr double kDeadZoneShare = 0.25;    // of the contrast (paper's level to ink's): the dead zone at
                                           // the least, for noise the white end clips
constexpr double kSolidShare = 0.1;        // of the contrast, above the ink's level: still solid ink

/// Whether every pixel of the kPaperRunWords words at `w` (four pixels
/// each) is at grey level `from` or above: all at once where the
/// processor has byte lanes.
bool AllPaper(const l_uint32* w, int from) {
  if (from > 255) return false;
#if defined(__SSE2__)
  static_assert(kPaperRunWords == 4, "one 16-byte load tests the run");
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
  // max(v, from) == v exactly where v >= from.
  const __m128i atLeast = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(from))), v);
  return _mm_movemask_epi8(atLeast) == 0xffff;
#else
  for (int i = 0; i < kPaperRunWords; ++i)
    for (int shift = 0; shift < 32; shift += 8)
      if (static_cast<int>((w[i] >> shift) & 0xff) < from) return false;
  return true;
#endif
}

/// SampleAlong's samples after sample `i`, at (*x, *y), whose pixels lie
/// in the same run of kPaperRunWords words of paper (pixels from `runX`,
/// on rows y0 and y0 + 1) as its own: found by their positions alone,
/// stepped as SampleAlong steps them, each kept one set to +0. Returns the
/// last such sample's index, (*x, *y) its position. Each lies on the
/// image, since the run does. Cannot fail.
int PaperRunEnd(int i, int count, double runX, int y0, double dx, double dy, double* x, double* y,
                const unsigned char* keep, float* out) {
  const double xHi = runX + (4 * kPaperRunWords - 1), yLo = y0, yHi = y0 + 1;
  while (i + 1 < count) {
    const double nx = *x + dx, ny = *y + dy;
    const double gx = nx - 0.5, gy = ny - 0.5;
    if (!(gx >= runX && gx < xHi && gy >= yLo && gy < yHi)) break;
    ++i, *x = nx, *y = ny;
    if (keep[i]) out[i] = 0.f;
  }
  return i;
}

/// Paints what surrounds the paper `outline` in `*grey` the paper's
/// grey (BlankOffPaper), on a copy of its own where someone else holds
/// the page too (a clone is theirs to keep as it was). False with
/// `*error` when there is no memory for the copy.
bool BlankSurround(const PaperOutline& outline, PixOwner* grey, std::string* error) {
  if (pixGetRefcount(grey->get()) > 1) {
    PixOwner own(pixCopy(nullptr, grey->get()));
    if (!own) {
      *error = "out of memory";
      return false;
    }
    *grey = std::move(own);
  }
  BlankOffPaper(grey->get(), outline);
  return true;
}

/// The count of pixels at each grey level of the 8-bit `grey`, one in
/// kHistogramSubsample each way. False when Leptonica cannot count them.
bool GreyHistogram(PIX* grey, std::array<double, 256>* counts) {
  NUMA* histo = pixGetGrayHistogram(grey, kHistogramSubsample);
  if (!histo) return false;
  std::array<double, 256>& n = *counts;
  for (int v = 0; v < 256; ++v) {
    l_float32 c = 0;
    numaGetFValue(histo, v, &c);
    n[v] = c;
  }
  numaDestroy(&histo);
  return true;
}

/// The table from grey level to ink into `*ink`, from the page's grey
/// histogram `n`, its ink/paper split `thresh` and the split's ink and
/// paper levels `fgval` and `bgval`: 0 from the paper's level less a dead
/// zone for its noise, 1 from the solid ink's level, linear between.
/// Returns the lowest level from which every level's ink is +0 (256 for
/// none). Cannot fail.
int FillInkTable(const std::array<double, 256>& n, int thresh, int fgval, int bgval, std::array<float, 256>* ink) {
  // The paper's level and its noise, from the spread above that level
  // where no ink can be: the dead zone below it keeps that noise from
  // adding up along a row.
  // Paper is the bulk of the light levels, but dense blurred rules can
  // outnumber it at any one level: take the level that a share of the
  // light pixels reach or pass.
  double light = 0;
  for (int v = thresh; v < 256; ++v) light += n[v];
  int mode = 255;
  for (double above = 0; mode > thresh && (above += n[mode]) < kPaperLevelShare * light;) --mode;
  double count = 0, square = 0;
  for (int v = mode; v < 256; ++v) count += n[v], square += n[v] * (v - mode) * (v - mode);
  const double spread = count > 0 ? std::sqrt(square / count) * kSpreadToSigma : 0;
  // Noise that the white end clips cannot be measured; a share of the
  // contrast is a dead zone wide enough for any scanner's.
  const double paper = mode - std::max(kNoiseSigmas * spread, kDeadZoneShare * (mode - fgval));
  const double solid = fgval + kSolidShare * (bgval - fgval);
  for (int v = 0; v < 256; ++v)
    (*ink)[v] = static_cast<float>(std::clamp((paper - v) / (paper - solid), 0.0, 1.0));
  int paperFrom = 256;
  while (paperFrom > 0 && std::signbit((*ink)[paperFrom - 1]) == 0 && (*ink)[paperFrom - 1] == 0.f) --paperFrom;
  return paperFrom;
}

}  // namespace

void InkImage::RowInk(int y, int from, int to, float* out) const {
  // A word holds four pixels, the first in its top byte, on any machine.
  const l_uint32* line = Line(y);
  auto word = [&](int x) {
    const l_uint32 w = line[x >> 2];
    out[0] = ink[w >> 24], out[1] = ink[(w >> 16) & 0xff];
    out[2] = ink[(w >> 8) & 0xff], out[3] = ink[w & 0xff];
    out += 4;
  };
  constexpr int kRun = 4 * kPaperRunWords;  // pixels
  int x = from;
  for (; x < to && (x & 3); ++x) *out++ = ink[GET_DATA_BYTE(line, x)];
  for (; x + kRun <= to; x += kRun) {
    if (AllPaper(line + (x >> 2), paperFrom_)) {
      // The table's ink for each of them is +0, to the bit.
      std::fill_n(out, kRun, 0.f);
      out += kRun;
    } else {
      for (int i = 0; i < kRun; i += 4) word(x + i);
    }
  }
  for (; x + 4 <= to; x += 4) word(x);
  for (; x < to; ++x) *out++ = ink[GET_DATA_BYTE(line, x)];
}

void InkImage::SampleAlong(double x, double y, double dx, double dy, int count, unsigned char* keep,
                           float* out) const {
  // Sample's sums to the bit, with what it looks up each time held in
  // locals: a whole band's samples go through here.
  const l_uint32* data = data_;
  const size_t wpl = static_cast<size_t>(wpl_);
  const double right = width - 1, bottom = height - 1;
  const float* table = ink.data();
  // Most of a band is paper: where all four pixels are levels from
  // `paper` up, whose ink is +0 to the bit, the blend of them is +0 too,
  // and the weights need not be found. Along a line the samples keep to
  // one pair of rows for many steps, so whether a run of 16 pixels is
  // paper on both is tested once for all the samples that fall in it.
  const int paper = paperFrom_;
  constexpr int kRun = 4 * kPaperRunWords;  // pixels
  int testedRow = -1, testedRun = -1;
  bool runIsPaper = false;
  for (int i = 0; i < count; ++i, x += dx, y += dy) {
    if (!keep[i]) continue;
    const double fx = x - 0.5, fy = y - 0.5;
    if (!(fx >= 0 && fy >= 0 && fx < right && fy < bottom)) {
      keep[i] = 0;
      continue;
    }
    // Both are on the image, so neither is negative: a run and the place
    // in it are a shift and a mask.
    const unsigned x0 = static_cast<unsigned>(fx);
    const int y0 = static_cast<int>(fy);
    if (const int run = static_cast<int>(x0 / kRun); run != testedRun || y0 != testedRow) {
      testedRow = y0, testedRun = run;
      const size_t w0 = static_cast<size_t>(run) * kPaperRunWords;
      const l_uint32* r0 = data + static_cast<size_t>(y0) * wpl;
      runIsPaper = (run + 1) * kRun <= width && AllPaper(r0 + w0, paper) && AllPaper(r0 + wpl + w0, paper);
    }
    if (runIsPaper && x0 % kRun != kRun - 1) {  // x0 + 1 in the run too
      out[i] = 0.f;
      i = PaperRunEnd(i, count, testedRun * kRun, y0, dx, dy, &x, &y, keep, out);
      continue;
    }
    const l_uint32* l0 = data + static_cast<size_t>(y0) * wpl;
    const l_uint32* l1 = l0 + wpl;
    const int p = GET_DATA_BYTE(l0, x0), q = GET_DATA_BYTE(l0, x0 + 1);
    const int r = GET_DATA_BYTE(l1, x0), t = GET_DATA_BYTE(l1, x0 + 1);
    if (std::min(std::min(p, q), std::min(r, t)) >= paper) {
      out[i] = 0.f;
      continue;
    }
    const float tx = static_cast<float>(fx - x0), ty = static_cast<float>(fy - y0);
    const float a = table[p], b = table[q], c = table[r], d = table[t];
    out[i] = (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
  }
}

bool MakeInkImage(PIX* pix, InkImage* out, std::string* error) {
  const bool alreadyGrey = pixGetDepth(pix) == 8 && !pixGetColormap(pix);
  PixOwner grey(alreadyGrey                ? pixClone(pix)
                : pixGetDepth(pix) == 32 ? pixConvertRGBToLuminance(pix)
                                         : pixConvertTo8(pix, 0));
  if (grey && pixGetColormap(grey.get()))
    grey.reset(pixRemoveColormap(grey.get(), REMOVE_CMAP_TO_GRAYSCALE));
  return MakeInkImage(std::move(grey), out, error);
}

bool MakeInkImage(PixOwner grey, InkImage* out, std::string* error) {
  if (!grey || pixGetDepth(grey.get()) != 8 || pixGetColormap(grey.get())) {
    *error = "cannot convert the image to grey";
    return false;
  }
  // Nothing off the paper is the page: painted the paper's own grey
  // before the light is levelled, so it neither darkens the paper's light
  // field by its edges nor offers a rule, a row or a level to any stage.
  const PaperOutline outline = FindPaper(grey.get());
  if (outline.surround && !BlankSurround(outline, &grey, error)) return false;
  // Every stage reads ink against the paper beside it: where a lamp dims
  // the paper, one level for the whole page would read the paper as ink.
  grey = LevelPaper(std::move(grey));
  int thresh = 0, fgval = 0, bgval = 0;
  if (pixSplitDistributionFgBg(grey.get(), kSplitScoreShare, kSplitSubsample, &thresh, &fgval, &bgval,
                               nullptr) ||
      bgval - fgval < kMinInkContrast) {
    *error = "the image holds no printed sheet (no contrast)";
    return false;
  }
  std::array<double, 256> n{};
  if (!GreyHistogram(grey.get(), &n)) {
    *error = "cannot read the image's grey levels";
    return false;
  }
  out->bilevel = std::count_if(n.begin(), n.end(), [](double c) { return c > 0; }) <= 2;
  out->paperFrom_ = FillInkTable(n, thresh, fgval, bgval, &out->ink);
  out->threshold = thresh;
  out->width = static_cast<int>(pixGetWidth(grey.get()));
  out->height = static_cast<int>(pixGetHeight(grey.get()));
  out->data_ = pixGetData(grey.get());
  out->wpl_ = pixGetWpl(grey.get());
  out->grey = std::move(grey);
  out->paper = outline;
  return true;
}

}  // namespace glyfrule
