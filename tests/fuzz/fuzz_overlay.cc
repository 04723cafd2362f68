// Fuzz target: a page's reading as the input describes it (a small scan,
// the frame it was registered by, rows read and not read, or a page that
// failed), written as its overlay the way glyfrule-read's --overlay does.
// The writer must write the PNG or refuse in one line naming the file,
// never crash, hang on a wild frame or draw off the picture, and what it
// writes must decode back to the scan's size times the scale asked.
//
// Input, through FuzzedDataProvider: the scan's size and pixels, the
// scale, the job, whether and how the page was registered, then its rows.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <leptonica/allheaders.h>
#include <unistd.h>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_scratch.h"
#include "read/image_input.h"
#include "read/overlay.h"
#include "setup/derive_metrics.h"

namespace {

using namespace glyfrule;

/// Largest side of a scan, pixels: small, so a write is quick.
constexpr int kMaxSide = 300;
/// Most rows on a page.
constexpr std::size_t kMaxRows = 40;
/// The jobs a page may come from, points.
constexpr int kJobPoints[] = {72, 24, 10};
/// Scales a run may ask for: --overlay-scale's bounds and values that
/// leave a few pixels of a small scan, then one from the input.
constexpr double kScales[] = {1.0, 0.5, 0.25, 0.01, 1e-9};

std::string g_dir;

void RemoveFiles() {
  std::remove((g_dir + "/overlay.png").c_str());
  rmdir(g_dir.c_str());
}

/// Any double the input holds, the odd ones included.
double AnyDouble(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: return NAN;
    case 1: return INFINITY;
    case 2: return -INFINITY;
    default: return in.ConsumeFloatingPoint<double>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setMsgSeverity(L_SEVERITY_NONE);  // Leptonica's own complaints are noise here
  g_dir = fuzz::MakeScratchDir("fuzz_overlay");
  std::atexit(RemoveFiles);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int w = in.ConsumeIntegralInRange(1, kMaxSide);
  const int h = in.ConsumeIntegralInRange(1, kMaxSide);
  // The scan: the input's grey levels in rows, then paper with a stroke of
  // ink, so most scans hold the contrast an InkImage needs.
  PixOwner grey(pixCreate(w, h, 8));
  CHECK(grey != nullptr);
  pixSetAll(grey.get());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (in.remaining_bytes() > 0) pixSetPixel(grey.get(), x, y, in.ConsumeIntegral<uint8_t>());
      else if ((x + y) % 7 == 0) pixSetPixel(grey.get(), x, y, 0);
  InkImage img;
  std::string why;
  if (!MakeInkImage(std::move(grey), &img, &why)) return 0;

  double scale = kScales[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kScales) - 1)];
  if (in.ConsumeBool()) scale = AnyDouble(in);
  JobSettings settings;
  settings.pointSize =
      static_cast<uint16_t>(kJobPoints[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kJobPoints) - 1)]);
  const GridMetrics metrics = DeriveMetrics(settings);

  PageFinding page;
  page.registered = in.ConsumeBool();
  if (page.registered || in.ConsumeBool()) {  // a frame, set or left from a failed fit
    if (in.ConsumeBool()) {
      // As a scan gives it: 75 to 1200 dpi of 300-dpi dots, turned a little.
      const double ppd = in.ConsumeFloatingPointInRange(0.25, 4.0);
      const double turn = in.ConsumeFloatingPointInRange(-0.2, 0.2);
      page.frame = {in.ConsumeFloatingPointInRange(-w / 2.0, w * 1.0),
                    in.ConsumeFloatingPointInRange(-h / 2.0, h * 1.0),
                    ppd * std::cos(turn), ppd * std::sin(turn),
                    -ppd * std::sin(turn), ppd * std::cos(turn)};
    } else {
      page.frame = {AnyDouble(in), AnyDouble(in), AnyDouble(in),
                    AnyDouble(in), AnyDouble(in), AnyDouble(in)};
    }
  }
  std::vector<CharacterReading> rows;
  while (rows.size() < kMaxRows && in.remaining_bytes() > 0) {
    CharacterReading c;
    c.code = in.ConsumeIntegral<uint8_t>();
    c.ok = in.ConsumeBool();
    c.widthDots = in.ConsumeIntegral<int>();
    c.estimate = in.ConsumeBool() ? in.ConsumeFloatingPointInRange(-2.0, 40.0) : AnyDouble(in);
    c.rowY = in.ConsumeIntegral<int>();
    if (!c.ok) c.reason = "no ink in the row";
    rows.push_back(c);
  }

  const std::string path = g_dir + "/overlay.png";
  std::remove(path.c_str());
  std::string error;
  if (!WriteOverlay(img, page, metrics, rows, scale, path, &error)) {
    CHECK(error.compare(0, path.size() + 2, path + ": ") == 0);
    for (char c : error) CHECK(static_cast<unsigned char>(c) >= ' ');
    CHECK(access(path.c_str(), F_OK) != 0);  // whole or not at all
    CHECK(!(scale > 0 && scale <= 1) || !error.empty());
    return 0;
  }
  CHECK(scale > 0 && scale <= 1);
  // Back through the reader's own decoder, and Leptonica's for the palette.
  ImageFile file;
  CHECK(OpenImageFile(path, &file, &error));
  PixOwner back;
  CHECK(file.pageCount() == 1 && file.DecodeGrey(0, &back, &error));
  CHECK(pixGetWidth(back.get()) == OverlaySide(w, scale) && pixGetHeight(back.get()) == OverlaySide(h, scale));
  PixOwner palette(pixRead(path.c_str()));
  CHECK(palette && pixGetColormap(palette.get()) &&
        pixcmapGetCount(pixGetColormap(palette.get())) <= kOverlayGreyLevels + 4);
  return 0;
}
