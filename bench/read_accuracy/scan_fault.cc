#include "read_accuracy/scan_fault.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>

#include "image/pix_owner.h"
#include "read/synthetic_photo.h"

namespace glyfrule::bench {

namespace {

// The ranges of the faults. Angles in degrees, scales as factors, sizes
// in printer dots (1/300 inch) unless the name says pixels.
constexpr double kMaxTurnDegrees = 3.0;         // a page laid on the glass by hand
constexpr double kMinTurnDegrees = 0.5;         // less is what every scan has
constexpr double kMaxStretch = 0.008;           // paper feed and optics, each axis
constexpr double kMinStretchApart = 0.003;      // x and y differ at least this much
constexpr int kTonerDpi = 600;                  // toner faults are a pixel at this resolution
constexpr int kLightCells = 3;                  // the lamp's unevenness, cells per side
constexpr int kDarkestLight = 175;              // grey level of the dimmest paper
constexpr int kSpecks = 14;                     // dust per page, anywhere on it
constexpr int kMinSpeckDots = 2, kMaxSpeckDots = 4;
constexpr int kHairs = 3;                       // per page
constexpr int kHairPoints = 7;                  // a hair bends at each
constexpr double kHairStepDots = 60;            // between its points
constexpr double kHairBendRadians = 0.5;        // at most, at each point
constexpr l_uint32 kPaperTint = 0xf8ecc800;     // RGBA of yellowed paper, what white becomes
constexpr double kDotsPerInch = 300;            // the printer's dot
constexpr double kLetterWidthDots = 2550;       // the paper the printer prints on
constexpr double kMinCutDots = 2400, kMaxCutDots = 2480;  // where the bed ends, from the paper's left
constexpr int kJpegQuality = 50;
constexpr int kPngZlibLevel = 1;                // the scans are read once; writing them fast matters more
constexpr double kFlatbedMinTurn = 0.2, kFlatbedMaxTurn = 1.5;
constexpr int kFlatbedBlurPixels = 1;           // half-width of its box blur
constexpr double kFlatbedMaxStretch = 0.004;
constexpr double kFlatbedNoise = 6;
constexpr int kFlatbedSpecks = 4;
constexpr int kFlatbedJpegQuality = 75;
constexpr int kOfficeDpi = 200;                 // an office scanner's default resolution
constexpr int kFaxThreshold = 128;              // grey level a 1-bit scan parts ink from paper at: halfway
constexpr double kFaxMinTurn = 0.2, kFaxMaxTurn = 1.0;  // a sheet feeder's skew, or a page laid on the glass
// Phone photos: a page held under a phone, from above at a slant.
constexpr double kPhoneMaxKeystone = 0.05;      // the far side this much shorter than the near one
constexpr double kPhoneMaxBarrel = 0.02;        // the frame's corners pulled in by this share
constexpr double kPhoneVignette = 1.0 / 3;      // light lost at the frame's corners
constexpr double kPhoneMaxTurnDegrees = 2;      // the page as it lies in the frame
constexpr double kPhoneMaxShift = 0.02;         // the page's centre off the frame's, share of a side
constexpr double kPhoneMinFill = 0.88, kPhoneMaxFill = 0.95;  // the page's height, share of the frame's
constexpr double kPhoneMinFocus = 0.5, kPhoneMaxFocus = 1.0;  // soft focus, Gaussian sigma in px
constexpr double kPhoneMinNoise = 2, kPhoneMaxNoise = 4;      // sensor noise, grey levels
constexpr int kPhoneMinQuality = 85, kPhoneMaxQuality = 92;   // the camera's JPEG
constexpr int kPhoneDpi = 72;                   // what a phone's file says, whatever the page's scale
struct PhoneFrame {
  const char* fault;
  int longSide, shortSide;
};
constexpr PhoneFrame kPhoneFrames[] = {{"phone12", 4000, 3000}, {"phone8", 3264, 2448}};
// A page seen on what lies around it: a scanner's bed larger than the
// paper, a desk. Bands are drawn per side; the image grows by them.
constexpr double kSurroundMinTurn = 0.2, kSurroundMaxTurn = 3.0;  // degrees, laid by hand
constexpr double kMinBandDots = 20, kMaxBandDots = 240;  // a sliver of the bed up to most of an inch
constexpr int kDarkSurroundMax = 50;                     // grey: a black lid or bed, never quite black
constexpr int kGreySurroundMin = 80, kGreySurroundMax = 160;
constexpr int kColourLumaMin = 40, kColourLumaMax = 165;  // a coloured desk, as dark as a grey one
constexpr int kGrainMeanMin = 70, kGrainMeanMax = 150;   // a wooden desk: mean grey and
constexpr double kGrainAmplitude = 35;                   // its stripes' swing, grey levels
constexpr double kMinGrainDots = 8, kMaxGrainDots = 40;  // between its stripes
constexpr double kMaxSurroundNoise = 8;                  // grey levels, σ, over the whole image
constexpr double kLidMinBandDots = 60, kLidMaxBandDots = 300;  // the lid open: bed seen all round
constexpr double kLidMinNoise = 3, kLidMaxNoise = 10;

/// What one page's scan does; drawn per page, as each page lies anew.
struct Recipe {
  int scanDpi = 0;           ///< 0: as printed
  int toner = 0;             ///< +1 spread, -1 thin, by a pixel at kTonerDpi
  double degrees = 0;
  double stretchX = 1, stretchY = 1;
  int specks = 0, hairs = 0;
  bool unevenLight = false;
  int blur = 0;              ///< box blur half-width, pixels
  double noise = 0;          ///< grey levels
  bool tint = false;         ///< a colour scan of yellowed paper
  double cutDots = 0;        ///< 0: the whole width
  bool bilevel = false;      ///< thresholded to 1 bit, as a fax or a scanner's line-art mode
  bool photo = false;        ///< photographed by a phone as `shot` says, instead of all of the above
  test::PhotoShot shot;
  int jpegQuality = 0;       ///< the photo's own, where it sets one
  /// What is seen around the paper (surround, lid): none where every band is 0.
  struct Surround {
    enum Kind { kDark, kGrey, kColour, kGrain } kind = kDark;
    std::array<double, 4> bandDots{};  ///< top, right, bottom, left
    int grey = 0;                      ///< its level (kDark, kGrey, kGrain's mean)
    l_uint32 rgba = 0;                 ///< kColour's colour
    double grainDots = 0, grainRadians = 0, grainPhase = 0;
  } surround;
  int quarterTurns = 0;      ///< clockwise, as a feeder took the page (quarter)
};

enum class Container { kPng, kJpeg, kTiff, kG4 };

/// Whether `fault` is a flatbed's mix of everything, at any resolution.
bool IsFlatbed(const std::string& fault) { return fault == "flatbed" || fault == "flatbed200"; }

/// Whether `fault` scans in 1 bit, fax mode, into a G4 TIFF a page.
bool IsFax(const std::string& fault) { return fault == "fax200" || fault == "fax300"; }

double Uniform(std::mt19937& rng, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}

double Turn(std::mt19937& rng, double lo, double hi) {
  return (rng() & 1 ? 1 : -1) * Uniform(rng, lo, hi);
}

const PhoneFrame* PhoneFrameOf(const std::string& fault) {
  for (const PhoneFrame& p : kPhoneFrames)
    if (fault == p.fault) return &p;
  return nullptr;
}

/// A phone photo: the page at a slant in the frame, through the lens.
void DrawPhoto(const PhoneFrame& frame, std::mt19937& rng, Recipe* r) {
  r->photo = true;
  test::PhotoShot& s = r->shot;
  s.frameLong = frame.longSide, s.frameShort = frame.shortSide;
  s.fill = Uniform(rng, kPhoneMinFill, kPhoneMaxFill);
  s.keystone = Uniform(rng, 0, kPhoneMaxKeystone);
  s.narrowSide = static_cast<int>(rng() % 4);
  s.degrees = Uniform(rng, -kPhoneMaxTurnDegrees, kPhoneMaxTurnDegrees);
  s.shiftX = Uniform(rng, -kPhoneMaxShift, kPhoneMaxShift);
  s.shiftY = Uniform(rng, -kPhoneMaxShift, kPhoneMaxShift);
  s.barrel = Uniform(rng, 0, kPhoneMaxBarrel);
  s.vignette = kPhoneVignette;
  s.focusSigma = Uniform(rng, kPhoneMinFocus, kPhoneMaxFocus);
  s.noise = Uniform(rng, kPhoneMinNoise, kPhoneMaxNoise);
  s.colour = true;
  s.seed = rng();
  r->jpegQuality = std::uniform_int_distribution<int>(kPhoneMinQuality, kPhoneMaxQuality)(rng);
}

/// The surround and turn of a page laid on a bed larger than itself or
/// on a desk: one to four sides show, dark, grey, coloured or grained.
void DrawSurround(std::mt19937& rng, Recipe* r) {
  Recipe::Surround& s = r->surround;
  r->degrees = Turn(rng, kSurroundMinTurn, kSurroundMaxTurn);
  int sides = 0;
  while (sides == 0) sides = static_cast<int>(rng() & 15);
  for (int k = 0; k < 4; ++k) s.bandDots[k] = sides >> k & 1 ? Uniform(rng, kMinBandDots, kMaxBandDots) : 0;
  s.kind = static_cast<Recipe::Surround::Kind>(rng() % 4);
  s.grey = s.kind == Recipe::Surround::kDark   ? static_cast<int>(Uniform(rng, 0, kDarkSurroundMax))
           : s.kind == Recipe::Surround::kGrey ? static_cast<int>(Uniform(rng, kGreySurroundMin, kGreySurroundMax))
                                               : static_cast<int>(Uniform(rng, kGrainMeanMin, kGrainMeanMax));
  if (s.kind == Recipe::Surround::kColour) {
    // A saturated colour whose luminance (0.3 R + 0.59 G + 0.11 B) lies
    // in range: two channels drawn, the third made to fit where it can.
    const double luma = Uniform(rng, kColourLumaMin, kColourLumaMax);
    const double red = Uniform(rng, 0, 255), blue = Uniform(rng, 0, 255);
    const double green = std::clamp((luma - 0.3 * red - 0.11 * blue) / 0.59, 0.0, 255.0);
    auto byte = [](double v) { return static_cast<l_uint32>(std::lround(v)); };
    s.rgba = byte(red) << 24 | byte(green) << 16 | byte(blue) << 8;
  }
  s.grainDots = Uniform(rng, kMinGrainDots, kMaxGrainDots);
  s.grainRadians = Uniform(rng, 0, M_PI);
  s.grainPhase = Uniform(rng, 0, 2 * M_PI);
  r->noise = Uniform(rng, 0, kMaxSurroundNoise);
}

/// A scanner's lid left open: the bed dark all round the turned page, and
/// the scanner's noise over both.
void DrawLid(std::mt19937& rng, Recipe* r) {
  Recipe::Surround& s = r->surround;
  r->degrees = Turn(rng, kFlatbedMinTurn, kFlatbedMaxTurn);
  for (double& band : s.bandDots) band = Uniform(rng, kLidMinBandDots, kLidMaxBandDots);
  s.kind = Recipe::Surround::kDark;
  s.grey = static_cast<int>(Uniform(rng, 0, kDarkSurroundMax));
  r->noise = Uniform(rng, kLidMinNoise, kLidMaxNoise);
}

Recipe Draw(const ScanFault& f, std::mt19937& rng) {
  const std::string& fault = f.name;
  Recipe r;
  if (const PhoneFrame* phone = PhoneFrameOf(fault)) {
    DrawPhoto(*phone, rng, &r);
    return r;
  }
  r.scanDpi = f.scanDpi;
  if (fault == "turn") r.degrees = Turn(rng, kMinTurnDegrees, kMaxTurnDegrees);
  if (fault == "stretch" || IsFlatbed(fault)) {
    const double limit = fault == "stretch" ? kMaxStretch : kFlatbedMaxStretch;
    do {
      r.stretchX = 1 + Uniform(rng, -limit, limit);
      r.stretchY = 1 + Uniform(rng, -limit, limit);
    } while (std::abs(r.stretchX - r.stretchY) < std::min(kMinStretchApart, limit));
  }
  if (fault == "spread" || fault == "thin") r.toner = fault == "spread" ? 1 : -1;
  if (fault == "light") r.unevenLight = true;
  if (fault == "dust") {
    r.specks = kSpecks;
    r.hairs = kHairs;
  }
  if (fault == "colour") r.tint = true;
  if (fault == "cut") r.cutDots = Uniform(rng, kMinCutDots, kMaxCutDots);
  if (IsFax(fault)) {
    r.bilevel = true;
    r.degrees = Turn(rng, kFaxMinTurn, kFaxMaxTurn);
  }
  if (IsFlatbed(fault)) {
    r.degrees = Turn(rng, kFlatbedMinTurn, kFlatbedMaxTurn);
    r.unevenLight = true;
    r.specks = kFlatbedSpecks;
    r.blur = kFlatbedBlurPixels;
    r.noise = kFlatbedNoise;
  }
  if (fault == "surround") DrawSurround(rng, &r);
  if (fault == "lid") DrawLid(rng, &r);
  if (fault == "quarter") r.quarterTurns = 1 + static_cast<int>(rng() % 3);
  return r;
}

bool HasSurround(const Recipe& r) {
  return std::any_of(r.surround.bandDots.begin(), r.surround.bandDots.end(), [](double b) { return b > 0; });
}

/// The grey page `pix`, turned by r.degrees, laid on r.surround: the
/// image grows by each side's band, and where a side has none the frame
/// cuts the turned paper there. Grey (8 bpp) or, for a coloured surround,
/// RGB. Null when Leptonica fails.
PixOwner OnSurround(PIX* pix, const Recipe& r, double pixelsPerDot, std::mt19937& rng) {
  const Recipe::Surround& s = r.surround;
  const int w = pixGetWidth(pix), h = pixGetHeight(pix);
  std::array<int, 4> band{};  // top, right, bottom, left, pixels
  for (int k = 0; k < 4; ++k) band[k] = static_cast<int>(std::lround(s.bandDots[k] * pixelsPerDot));
  // The paper turned about its own centre on a canvas of the image's
  // size, with room to turn; its coverage turned alike says where it is.
  const int room = static_cast<int>(std::ceil(std::abs(std::sin(r.degrees * M_PI / 180)) * std::max(w, h))) + 2;
  PixOwner page(pixAddBorder(pix, room, 255));
  PixOwner cover(pixCreate(w + 2 * room, h + 2 * room, 8));
  if (!page || !cover) return nullptr;
  pixRasterop(cover.get(), room, room, w, h, PIX_SET, nullptr, 0, 0);
  const float radians = static_cast<float>(r.degrees * M_PI / 180);
  PixOwner turned(pixRotate(page.get(), radians, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
  PixOwner covered(pixRotate(cover.get(), radians, L_ROTATE_AREA_MAP, L_BRING_IN_BLACK, 0, 0));
  if (!turned || !covered) return nullptr;
  const int outW = w + band[1] + band[3], outH = h + band[0] + band[2];
  const bool colour = s.kind == Recipe::Surround::kColour;
  PixOwner out(pixCreate(outW, outH, colour ? 32 : 8));
  if (!out) return nullptr;
  const double grain = 2 * M_PI / (s.grainDots * pixelsPerDot);
  const double gx = std::cos(s.grainRadians) * grain, gy = std::sin(s.grainRadians) * grain;
  std::normal_distribution<double> wobble(0, 0.3);
  for (int y = 0; y < outH; ++y) {
    // Canvas pixel (x, y) shows the turned page's pixel (x - left + room, y - top + room).
    const int py = y - band[0] + room;
    const double rowWobble = wobble(rng);
    for (int x = 0; x < outW; ++x) {
      const int px = x - band[3] + room;
      l_uint32 paper = 255, cov = 0;
      if (px >= 0 && py >= 0 && px < w + 2 * room && py < h + 2 * room) {
        pixGetPixel(turned.get(), px, py, &paper);
        pixGetPixel(covered.get(), px, py, &cov);
      }
      const double a = cov / 255.0;
      double back = s.grey;
      if (s.kind == Recipe::Surround::kGrain)
        back = s.grey + kGrainAmplitude * std::sin(gx * x + gy * y + s.grainPhase + rowWobble);
      if (!colour) {
        pixSetPixel(out.get(), x, y, static_cast<l_uint32>(std::clamp(std::lround(a * paper + (1 - a) * back), 0L, 255L)));
        continue;
      }
      l_uint32 v = 0;
      for (int c = 0; c < 3; ++c) {
        const double surround = (s.rgba >> (24 - 8 * c)) & 0xff;
        v |= static_cast<l_uint32>(std::lround(a * paper + (1 - a) * surround)) << (24 - 8 * c);
      }
      pixSetPixel(out.get(), x, y, v);
    }
  }
  return out;
}

/// Gaussian noise of `sigma` on every channel of an RGB page.
void AddColourNoise(PIX* pix, double sigma, std::mt19937& rng) {
  std::normal_distribution<double> noise(0, sigma);
  const int w = pixGetWidth(pix), h = pixGetHeight(pix);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      l_uint32 v = 0, out = 0;
      pixGetPixel(pix, x, y, &v);
      for (int c = 0; c < 3; ++c) {
        const int shift = 24 - 8 * c;
        const double level = ((v >> shift) & 0xff) + noise(rng);
        out |= static_cast<l_uint32>(std::clamp(std::lround(level), 0L, 255L)) << shift;
      }
      pixSetPixel(pix, x, y, out);
    }
}

/// The page darkened or lightened by one pixel to the right and down:
/// the min (or max) of it and its shifted copies.
PixOwner Toner(PIX* pix, int toner) {
  const int type = toner > 0 ? L_CHOOSE_MIN : L_CHOOSE_MAX;
  PixOwner right(pixTranslate(nullptr, pix, 1, 0, L_BRING_IN_WHITE));
  PixOwner across(pixMinOrMax(nullptr, pix, right.get(), type));
  PixOwner down(pixTranslate(nullptr, across.get(), 0, 1, L_BRING_IN_WHITE));
  return PixOwner(pixMinOrMax(nullptr, across.get(), down.get(), type));
}

/// Paper lit unevenly: a few cells of random brightness, smoothed over
/// the page, multiply every pixel.
PixOwner UnevenLight(PIX* pix, std::mt19937& rng) {
  PixOwner cells(pixCreate(kLightCells, kLightCells, 8));
  for (int y = 0; y < kLightCells; ++y)
    for (int x = 0; x < kLightCells; ++x)
      pixSetPixel(cells.get(), x, y, static_cast<l_uint32>(Uniform(rng, kDarkestLight, 255)));
  const int w = pixGetWidth(pix), h = pixGetHeight(pix);
  PixOwner smooth(pixScaleGeneral(cells.get(), float(w) / kLightCells, float(h) / kLightCells, 0, 0));
  PixOwner field(pixResizeToMatch(smooth.get(), nullptr, w, h));
  return PixOwner(pixMultiplyGray(pix, field.get(), 1.0f / 255));
}

/// Dust specks and bent hairs, black, anywhere on the page.
void Dust(PIX* pix, const Recipe& r, double pixelsPerDot, std::mt19937& rng) {
  const int w = pixGetWidth(pix), h = pixGetHeight(pix);
  for (int i = 0; i < r.specks; ++i) {
    const int size = static_cast<int>(std::lround(Uniform(rng, kMinSpeckDots, kMaxSpeckDots) * pixelsPerDot));
    pixRasterop(pix, static_cast<int>(Uniform(rng, 0, w)), static_cast<int>(Uniform(rng, 0, h)), size, size,
                PIX_CLR, nullptr, 0, 0);
  }
  for (int i = 0; i < r.hairs; ++i) {
    PTA* pta = ptaCreate(kHairPoints);
    double x = Uniform(rng, 0, w), y = Uniform(rng, 0, h), heading = Uniform(rng, 0, 2 * M_PI);
    for (int p = 0; p < kHairPoints; ++p) {
      ptaAddPt(pta, static_cast<float>(x), static_cast<float>(y));
      heading += Uniform(rng, -kHairBendRadians, kHairBendRadians);
      x += std::cos(heading) * kHairStepDots * pixelsPerDot;
      y += std::sin(heading) * kHairStepDots * pixelsPerDot;
    }
    pixRenderPolyline(pix, pta, std::max(1, static_cast<int>(std::lround(pixelsPerDot))), L_CLEAR_PIXELS, 0);
    ptaDestroy(&pta);
  }
}

/// Gaussian noise of `sigma` grey levels on an 8-bpp page, drawn from
/// `rng`. Leptonica's pixAddGaussianNoise draws from rand() and keeps a
/// spare sample between calls, so a scan would depend on what ran
/// before it in the process.
void AddNoise(PIX* pix, double sigma, std::mt19937& rng) {
  std::normal_distribution<double> noise(0, sigma);
  const int w = pixGetWidth(pix), h = pixGetHeight(pix), wpl = pixGetWpl(pix);
  l_uint32* data = pixGetData(pix);
  for (int y = 0; y < h; ++y) {
    l_uint32* line = data + y * wpl;
    for (int x = 0; x < w; ++x) {
      const double v = GET_DATA_BYTE(line, x) + noise(rng);
      SET_DATA_BYTE(line, x, static_cast<l_uint32>(std::clamp(std::lround(v), 0L, 255L)));
    }
  }
}

/// One page as the scanner returns it; null when Leptonica fails.
PixOwner ScanPage(PIX* page, int dpi, const Recipe& r, std::mt19937& rng) {
  if (r.photo) return test::PhotographPage(page, r.shot);
  PixOwner pix(pixConvertTo8(page, 0));
  const int scanDpi = r.scanDpi ? r.scanDpi : dpi;
  if (scanDpi != dpi)
    pix.reset(pixScaleGeneral(pix.get(), float(scanDpi) / dpi, float(scanDpi) / dpi, 0, 0));
  if (pix && r.toner) pix = Toner(pix.get(), r.toner);
  const double pixelsPerDot = scanDpi / kDotsPerInch;
  if (pix && HasSurround(r)) {
    pix = OnSurround(pix.get(), r, pixelsPerDot, rng);
    if (pix && r.noise > 0)
      pixGetDepth(pix.get()) == 32 ? AddColourNoise(pix.get(), r.noise, rng) : AddNoise(pix.get(), r.noise, rng);
    return pix;
  }
  if (pix && r.quarterTurns) pix.reset(pixRotateOrth(pix.get(), r.quarterTurns));
  if (pix && r.degrees != 0)
    pix.reset(pixRotate(pix.get(), static_cast<float>(r.degrees * M_PI / 180), L_ROTATE_AREA_MAP,
                        L_BRING_IN_WHITE, 0, 0));
  if (pix && (r.stretchX != 1 || r.stretchY != 1))
    pix.reset(pixScaleGeneral(pix.get(), static_cast<float>(r.stretchX), static_cast<float>(r.stretchY), 0, 0));
  if (pix && (r.specks || r.hairs)) Dust(pix.get(), r, pixelsPerDot, rng);
  if (pix && r.unevenLight) pix = UnevenLight(pix.get(), rng);
  if (pix && r.blur) pix.reset(pixBlockconv(pix.get(), r.blur, r.blur));
  if (pix && r.noise > 0) AddNoise(pix.get(), r.noise, rng);
  if (pix && r.tint) {
    PixOwner colour(pixConvertTo32(pix.get()));
    pix.reset(pixLinearMapToTargetColor(nullptr, colour.get(), 0xffffff00, kPaperTint));
  }
  if (pix && r.cutDots > 0) {
    const int keep = static_cast<int>(pixGetWidth(pix.get()) * r.cutDots / kLetterWidthDots);
    BOX* box = boxCreate(0, 0, keep, pixGetHeight(pix.get()));
    pix.reset(pixClipRectangle(pix.get(), box, nullptr));
    boxDestroy(&box);
  }
  if (pix && r.bilevel) pix.reset(pixThresholdToBinary(pix.get(), kFaxThreshold));
  return pix;
}

}  // namespace

const std::vector<ScanFault>& ScanFaults() {
  static const std::vector<ScanFault> kFaults = {
      {"clean", "the printed pages as they are", false, 0},
      {"turn", "turned by 0.5° to 3° either way, each page anew", false, 0},
      {"stretch", "x and y scaled apart, each by up to ±0.8 %, at least 0.3 % apart", false, 0},
      {"spread", "toner spread by a pixel right and down at 600 dpi (pages scanned at 600 dpi)", false, kTonerDpi},
      {"thin", "toner thinned by a pixel right and down at 600 dpi (pages scanned at 600 dpi)", false, kTonerDpi},
      {"light", "uneven light: a 3 × 3 field of brightness 175 to 255, smoothed over the page", false, 0},
      {"dust", "14 specks of 2 to 4 dots and 3 bent hairs of 1 dot × 360 dots, anywhere", false, 0},
      {"colour", "a colour scan of yellowed paper (RGB PNG, white mapped to #f8ecc8)", false, 0},
      {"jpeg", "saved as JPEG at quality 50", false, 0},
      {"cut", "the right margin cut off where the scanner bed ends, 2400 to 2480 dots from the paper's left edge", false, 0},
      {"res300", "scanned at 300 dpi: resampled by linear interpolation or area mapping, no sharpening", false, 300},
      {"res400", "scanned at 400 dpi, resampled as above", false, 400},
      {"res600", "scanned at 600 dpi, resampled as above (unchanged for 600-dpi renders)", false, 600},
      {"res1200", "scanned at 1200 dpi, resampled as above", false, 1200},
      {"shuffle", "the pages given in a shuffled order", true, 0},
      {"tiff", "all pages in one multi-page TIFF (deflate)", true, 0},
      {"surround", "on what lies around the paper: turned 0.2° to 3°, one to four sides showing a band of 20 to "
                   "240 dots (the image grows by it; elsewhere the frame cuts the turned page), dark (grey 0 to 50), "
                   "grey (80 to 160), coloured (luminance 40 to 165, RGB PNG) or wood-grained (mean 70 to 150, "
                   "stripes ±35 every 8 to 40 dots); noise σ up to 8", false, 0},
      {"lid", "the scanner's lid left open: turned 0.2° to 1.5°, the dark bed (grey 0 to 50) 60 to 300 dots "
              "wide on every side, noise σ = 3 to 10", false, 0},
      {"quarter", "fed upside down or sideways: a quarter, half or three-quarter turn, each page anew", false, 0},
      {"flatbed", "a little of everything: turned 0.2° to 1.5°, x and y apart by up to ±0.4 %, uneven light, "
                  "4 specks, 3 × 3 box blur, noise σ = 6, JPEG at quality 75", false, 0},
      {"res200", "scanned at 200 dpi, resampled as above", false, 200},
      {"res240", "scanned at 240 dpi, resampled as above", false, 240},
      {"fax200", "fax mode: turned 0.2° to 1°, scanned at 200 dpi, thresholded to 1 bit at grey 128, a G4 TIFF a "
                 "page", false, 200},
      {"fax300", "fax mode at 300 dpi, as above", false, 300},
      {"flatbed200", "an office scanner's default: the flatbed's mix as above, scanned at 200 dpi", false,
       kOfficeDpi},
      {"phone12", "a 12-MP phone photo (3000 × 4000): the page 88 to 95 % of the frame's height on a textured "
                  "desk, one side up to 5 % shorter, turned up to 2°, barrel up to 2 %, a third darker at the "
                  "corners, soft focus σ 0.5 to 1 px, noise σ 2 to 4, colour, JPEG 85 to 92, 72 dpi", false, 0},
      {"phone8", "an 8-MP phone photo (2448 × 3264), as phone12 takes it", false, 0},
  };
  return kFaults;
}

const ScanFault* FindScanFault(const std::string& name) {
  for (const ScanFault& f : ScanFaults())
    if (f.name == name) return &f;
  return nullptr;
}

bool WriteScan(const std::vector<std::string>& clean, int dpi, const std::string& fault, uint32_t seed,
               const std::string& dir, std::vector<std::string>* files, std::string* error) {
  files->clear();
  const ScanFault* f = FindScanFault(fault);
  if (!f) {
    *error = "no scan fault \"" + fault + "\"";
    return false;
  }
  if (fault == "clean") {
    *files = clean;
    return true;
  }
  std::mt19937 rng(seed);
  std::vector<size_t> order(clean.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (fault == "shuffle" && order.size() > 1)
    while (std::is_sorted(order.begin(), order.end())) std::shuffle(order.begin(), order.end(), rng);
  const bool photo = PhoneFrameOf(fault) != nullptr;
  const Container container = fault == "jpeg" || IsFlatbed(fault) || photo ? Container::kJpeg
                            : fault == "tiff"                              ? Container::kTiff
                            : IsFax(fault)                                 ? Container::kG4
                                                                           : Container::kPng;
  const std::string tiff = dir + "/scan.tif";
  for (size_t k = 0; k < order.size(); ++k) {
    const std::string& source = clean[order[k]];
    PixOwner page(pixRead(source.c_str()));
    const Recipe recipe = Draw(*f, rng);
    PixOwner scan = page ? ScanPage(page.get(), dpi, recipe, rng) : nullptr;
    if (!scan) {
      *error = source + ": cannot be " + (page ? "scanned" : "read");
      return false;
    }
    const int scanDpi = photo ? kPhoneDpi : f->scanDpi ? f->scanDpi : dpi;
    pixSetResolution(scan.get(), scanDpi, scanDpi);
    char name[32];
    std::snprintf(name, sizeof name, "/scan-%02zu", k + 1);
    std::string path;
    int failed = 0;
    switch (container) {
      case Container::kPng:
        path = dir + name + ".png";
        pixSetZlibCompression(scan.get(), kPngZlibLevel);
        failed = pixWrite(path.c_str(), scan.get(), IFF_PNG);
        break;
      case Container::kJpeg:
        path = dir + name + ".jpg";
        failed = pixWriteJpeg(path.c_str(), scan.get(),
                              recipe.jpegQuality ? recipe.jpegQuality
                              : fault == "jpeg"  ? kJpegQuality
                                                 : kFlatbedJpegQuality,
                              0);
        break;
      case Container::kG4:
        path = dir + name + ".tif";
        failed = pixWriteTiff(path.c_str(), scan.get(), IFF_TIFF_G4, "w");
        break;
      case Container::kTiff:
        path = tiff;
        failed = pixWriteTiff(path.c_str(), scan.get(), IFF_TIFF_ZIP, k == 0 ? "w" : "a");
        break;
    }
    if (failed) {
      *error = path + ": cannot be written";
      return false;
    }
    if (container != Container::kTiff) files->push_back(path);
  }
  if (container == Container::kTiff) files->push_back(tiff);
  return true;
}

}  // namespace glyfrule::bench
