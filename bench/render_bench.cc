// How long glyfrule-render takes per page of the default sheet (glyfrule
// Times, two pages), PNG files included, at 300 and 600 dpi.
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <string>

#include "print/memory_printer_port.h"
#include "print/pages.h"
#include "render/printer.h"
#include "render/raster_device.h"
#include "setup/derive_metrics.h"
#include "setup/font_select.h"

namespace glyfrule {
namespace {

std::string DefaultJob() {
  MemoryPrinterPort port;
  JobSettings s{.labelText = "Times"};
  const GridMetrics m = DeriveMetrics(s);
  const FontSelect fonts = BuildFontSelect(&s);
  SendFontSelect(port, fonts);
  PrintAllPages(port, s, m);
  return port.Bytes();
}

void BM_RenderDefaultSheet(benchmark::State& state) {
  const std::string job = DefaultJob();
  char folder[] = "/tmp/glyfrule-render-bench.XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  FcConfigPtr config = LoadFontConfig();
  FtLibraryPtr freetype = OpenFreeType();
  DeviceSetup setup;
  setup.dpi = static_cast<int>(state.range(0));
  setup.primaryFont = "Liberation Serif";
  setup.secondaryFont = "DejaVu Sans";
  setup.prefix = std::string(folder) + "/page";
  int pages = 0;
  for (auto _ : state) {
    // A fresh device each time: fonts opened and glyphs rendered anew, as
    // in one run of the program.
    RasterDevice device(setup, config.get(), freetype.get());
    pages = RunPrinter(job, PrinterSetup{}, device).pages;
  }
  state.counters["pages"] = pages;
  state.counters["time_per_page"] = benchmark::Counter(
      pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  for (int i = 1; i <= pages; ++i) unlink((setup.prefix + "-" + std::to_string(i) + ".png").c_str());
  rmdir(folder);
}
BENCHMARK(BM_RenderDefaultSheet)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glyfrule

BENCHMARK_MAIN();
