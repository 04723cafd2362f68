// Decoding a scanned page against analysing it, on the same image: a
// 600-dpi (and a 300-dpi) Letter page of the default 10-point job. The
// label line is read off a page glyfrule printed and glyfrule-render
// played, since the drawn sheet carries a box where the label goes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "read/image_input.h"
#include "read/ink_image.h"
#include "read/paper.h"
#include "read/label_line.h"
#include "read/registration.h"
#include "read/job_reader.h"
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
        !ReadSheet({&img}, f.settings, &reading, &error))
      state.SkipWithError(error.c_str());
    if (reading.unread()) state.SkipWithError("a row was not read");
    benchmark::DoNotOptimize(reading.characters.data());
  }
}

/// The paper's search alone, which every page pays before its grid: it
/// must stay a few per cent of Analyse.
void FindPaperOnPage(benchmark::State& state) {
  const Fixture& f = Page(static_cast<int>(state.range(0)));
  std::vector<PixOwner> pages;
  std::string error;
  DecodeImagePages("page", f.png, &pages, &error);
  for (auto _ : state) benchmark::DoNotOptimize(FindPaper(pages[0].get()).surround);
}

/// The first page of the default job as glyfrule-render plays it at
/// `dpi`, turned a little and noisy, as PNG bytes.
const std::string& RenderedPage(int dpi) {
  static std::string pngs[2];
  std::string& png = pngs[dpi == 600];
  if (png.empty()) {
    setMsgSeverity(L_SEVERITY_NONE);
    char dir[] = "/tmp/read_speed.XXXXXX";
    if (!mkdtemp(dir)) return png;
    const std::string d = dir;
    const std::string cmd = "'" GLYFRULE_BIN "' Times /D | '" RENDER_BIN "' --dpi=" + std::to_string(dpi) +
                            " -o '" + d + "/page'";
    if (std::system(cmd.c_str()) == 0) {
      PixOwner page(pixRead((d + "/page-1.png").c_str()));
      PixOwner scan = test::Degrade(page.get(), {0.8, 1.0, 1, 6, 0});
      l_uint8* data = nullptr;
      size_t size = 0;
      pixWriteMemPng(&data, &size, scan.get(), 0);
      LeptBytes owner(data);
      png.assign(reinterpret_cast<char*>(data), size);
    }
    std::system(("rm -rf '" + d + "'").c_str());
  }
  return png;
}

void DecodeRendered(benchmark::State& state) {
  const std::string& png = RenderedPage(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<PixOwner> pages;
    std::string error;
    if (!DecodeImagePages("page", png, &pages, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(pages.data());
  }
}

/// The label line alone, from the grid's rough sighting; the first read
/// (which starts the thread's OCR engine) is not timed.
void ReadLabel(benchmark::State& state) {
  const std::string& png = RenderedPage(static_cast<int>(state.range(0)));
  std::vector<PixOwner> pages;
  std::string error;
  InkImage img;
  GridSighting sighting;
  PageLabel label;
  if (!DecodeImagePages("page", png, &pages, &error) || !MakeInkImage(pages[0].get(), &img, &error) ||
      !SightGrid(img, &sighting, &error) || !ReadPageLabel(img, sighting.Rough(), &label, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    if (!ReadPageLabel(img, sighting.Rough(), &label, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(label.page);
  }
}

BENCHMARK(Decode)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Analyse)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FindPaperOnPage)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeRendered)->Arg(600)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLabel)->Arg(600)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glyfrule

BENCHMARK_MAIN();
