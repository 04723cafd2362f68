// Decoding a scanned page against analysing it, on the same image: a
// 600-dpi (and a 300-dpi) Letter page of the default 10-point job.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "read/image_input.h"
#include "read/ink_image.h"
#include "read/sheet_reader.h"
#include "read/synthetic_sheet.h"
#include "setup/derive_metrics.h"

namespace glyfrule {
namespace {

struct Fixture {
  JobSettings settings;
  GridMetrics metrics;
  std::string png;
};

/// One scanned page as PNG bytes: drawn, rotated, blurred and noisy.
const Fixture& Page(int zoom) {
  static Fixture fixtures[3];
  Fixture& f = fixtures[zoom];
  if (f.png.empty()) {
    setMsgSeverity(L_SEVERITY_NONE);
    f.settings.firstPageOnly = true;
    f.metrics = DeriveMetrics(f.settings);
    const auto pages = PrintedPages(f.settings, f.metrics);
    PixOwner sheet = test::DrawSheet(f.metrics, pages[0], zoom, test::SyntheticWidths(f.metrics));
    PixOwner scan = test::Degrade(sheet.get(), {1.2, 1.0, 1, 6, 0});
    l_uint8* data = nullptr;
    size_t size = 0;
    pixWriteMemPng(&data, &size, scan.get(), 0);
    LeptBytes owner(data);
    f.png.assign(reinterpret_cast<char*>(data), size);
  }
  return f;
}

void Decode(benchmark::State& state) {
  const Fixture& f = Page(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<PixOwner> pages;
    std::string error;
    if (!DecodeImagePages("page", f.png, &pages, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(pages.data());
  }
}

void Analyse(benchmark::State& state) {
  const Fixture& f = Page(static_cast<int>(state.range(0)));
  std::vector<PixOwner> pages;
  std::string error;
  DecodeImagePages("page", f.png, &pages, &error);
  for (auto _ : state) {
    InkImage img;
    SheetReading reading;
    if (!MakeInkImage(pages[0].get(), &img, &error) ||
        !ReadSheet({&img}, f.settings, f.metrics, &reading, &error))
      state.SkipWithError(error.c_str());
    if (reading.unread()) state.SkipWithError("a row was not read");
    benchmark::DoNotOptimize(reading.characters.data());
  }
}

BENCHMARK(Decode)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Analyse)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glyfrule

BENCHMARK_MAIN();
