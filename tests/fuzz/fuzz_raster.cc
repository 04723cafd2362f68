// Fuzz target: any byte stream run through the virtual printer with its
// real device: fonts from fontconfig and FreeType (DejaVu Sans), the
// raster at 300 dpi and the PNG writer, then the widths file. Every
// stream must end in pages written whole, one per page ended, or in a
// one-line refusal (RenderExit); never in a crash or a stray file.
//
// The paper is a small card rather than Letter, so a page costs a
// fiftieth of a real one to clear and encode; the pixels, the clipping
// and the PNG writer are the same at any size.
//
// Input: one byte of switches (bit 0 fractional advance, bit 1 mono
// pages, bit 2 JSON widths), then the stream.
#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "render/font_face.h"
#include "render/font_resolve.h"
#include "render/printer.h"
#include "render/raster_device.h"
#include "render/widths_out.h"
#include "tool/exits.h"

namespace {

using namespace glyfrule;

/// A card 2 x 2.5 inches: the logical page 1.8 inches wide from 0.1 inch,
/// in dots at 300 dpi.
constexpr PageGeometry kCard{600, 750, 30, 540, 150};
/// Pages a stream may end before it is stopped: the limit's own path is
/// walked, and a run of form feeds stays cheap.
constexpr int kMaxPages = 3;
constexpr const char* kFont = "DejaVu Sans";

FcConfig* g_config = nullptr;
FT_Library g_freetype = nullptr;
std::string g_dir;

/// Removes the files in g_dir; returns how many there were. A file that
/// is not a page or the widths file (a temporary one left behind) aborts.
int TakeFiles() {
  DIR* dir = opendir(g_dir.c_str());
  if (!dir) std::abort();
  int n = 0;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!(name.starts_with("page-") && name.ends_with(".png")) && !name.starts_with("widths."))
      std::abort();
    if (unlink((g_dir + "/" + name).c_str()) != 0) std::abort();
    ++n;
  }
  closedir(dir);
  return n;
}

}  // namespace

// Fontconfig keeps a little of its configuration files' parsing for good;
// that is its own and no fault of a stream.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setMsgSeverity(L_SEVERITY_NONE);
  g_config = LoadFontConfig().release();
  g_freetype = OpenFreeType().release();
  FontFile file;
  std::string error;
  if (!g_config || !g_freetype || !ResolveFont(g_config, kFont, 0, false, &file, &error)) {
    std::fprintf(stderr, "fuzz_raster: %s is not installed\n", kFont);
    std::abort();
  }
  char dir[] = "/tmp/fuzz_raster.XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  g_dir = dir;
  // Nothing of a run is left behind when the fuzzer ends.
  std::atexit([] {
    TakeFiles();
    rmdir(g_dir.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const uint8_t switches = data[0];
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  DeviceSetup device;
  device.page = kCard;
  device.primaryFont = device.secondaryFont = kFont;
  device.prefix = g_dir + "/page";
  device.mono = switches & 2;
  PrinterSetup printer;
  printer.page = kCard;
  printer.fractionalAdvance = switches & 1;
  printer.maxPages = kMaxPages;

  PrinterReport report;
  try {
    RasterDevice raster(device, g_config, g_freetype);
    report = RunPrinter(stream, printer, raster);
    if (report.measuredFont >= 0) {
      const SizedFont& font = raster.Font(report.measuredFont);
      std::vector<WidthRow> rows;
      for (int code = 32; code <= 126; ++code) rows.push_back({code, font.escapement[code]});
      std::string error;
      const std::string path = g_dir + ((switches & 4) ? "/widths.json" : "/widths.csv");
      if (!WriteWidths(path, rows, &error)) std::abort();
      ++report.pages;  // the widths file, counted with the pages below
    }
  } catch (const ToolExit& e) {
    // A refusal is one line, and nothing of the file it stopped is left.
    if (e.message.empty() || e.message.find('\n') != e.message.npos) std::abort();
    TakeFiles();
    return 0;
  }
  if (report.pages < 0 || report.pages > kMaxPages + 1) std::abort();
  if (TakeFiles() != report.pages) std::abort();
  return 0;
}
