// glyfrule-render: a virtual PCL 5 printer that prints to PNG files.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/version_line.h"
#include "progress/progress_line.h"
#include "render/font_face.h"
#include "render/font_resolve.h"
#include "render/input.h"
#include "render/paper_notes.h"
#include "render/placements_out.h"
#include "render/printer.h"
#include "render/progress_device.h"
#include "render/raster_device.h"
#include "render/render_options.h"
#include "render/standard_output.h"
#include "render/terminal_input.h"
#include "render/widths_out.h"
#include "tool/exits.h"

using namespace glyfrule;

namespace {

// The exit statuses man/glyfrule-render.1 documents.
constexpr int kRenderOk = 0;
/// The input, a font or an output file failed.
constexpr int kRenderFailed = 1;
/// The command line is wrong.
constexpr int kRenderUsage = 2;

// Only whether a face resolves matters here: it is asked for at medium weight and upright, and the
// found file is dropped.
void CheckFont(FcConfig* config, const std::string& name) {
  FontFile file;
  std::string error;
  if (!ResolveFont(config, name, 0, false, &file, &error)) Fatal(error);
}

int Run(int argc, char** argv) {
  RenderOptions options;
  std::string error;
  if (!ParseRenderOptions(argc, argv, &options, &error)) Fatal(error, kRenderUsage);
  // Help and version answer before the input is touched, so they work without a stream; a failed
  // write to standard output still gives status 1.
  if (options.help) return ShowOnStandardOutput(RenderUsage()) ? kRenderOk : kRenderFailed;
  if (options.version)
    return ShowOnStandardOutput(VersionLine("glyfrule-render")) ? kRenderOk : kRenderFailed;

  // Must come before ReadInput, which reads standard input for an empty name or "-" and would
  // block on the keyboard.
  if (WouldWaitOnTerminal(options.input)) Fatal(kTerminalInputHint, kRenderUsage);
  std::string stream;
  if (!ReadInput(options.input, &stream, &error)) Fatal(error);

  // Leptonica's own messages would duplicate ours.
  setMsgSeverity(L_SEVERITY_NONE);
  // The configuration and the FreeType library are declared before the raster device, which gets
  // plain pointers to them; locals die in reverse order, so both outlive it.
  FcConfigPtr config = LoadFontConfig();
  if (!config) Fatal("fontconfig cannot load its configuration");
  FtLibraryPtr freetype = OpenFreeType();
  if (!freetype) Fatal("FreeType cannot start");
  // A font that is not there fails before any page is written.
  CheckFont(config.get(), options.font);
  CheckFont(config.get(), options.secondaryFont);
  for (const auto& [number, name] : options.typefaces) CheckFont(config.get(), name);

  DeviceSetup device;
  device.page = GeometryOf(options.paper);
  device.dpi = options.dpi;
  device.primaryFont = options.font;
  device.secondaryFont = options.secondaryFont;
  device.typefaces = options.typefaces;
  device.prefix = options.prefix.empty() ? DefaultPrefix(options.input) : options.prefix;
  device.mono = options.mono;
  device.verbose = options.verbose;
  RasterDevice raster(device, config.get(), freetype.get());

  PrinterSetup printer;
  // Printer and device must share one geometry: the printer adds its margins to get the paper
  // positions the device draws at.
  printer.page = device.page;
  printer.fractionalAdvance = options.fractionalAdvance;
  printer.maxPages = options.maxPages;
  std::vector<PlacedCharacter> placements;
  // PrintChar records a character only through a non-null pointer, so a run without a placements
  // file collects nothing.
  if (!options.placements.empty()) printer.placements = &placements;
  // -v lists every page on standard error itself; a progress line
  // between those lines would only garble them.
  ProgressLine progress(0, WantsProgress(options.quiet) && !options.verbose);
  ProgressDevice counted(raster, progress);
  const PrinterReport report = RunPrinter(stream, printer, counted);
  progress.Finish();
  for (const std::string& note : PaperNotes(report, options.paper)) Note(note);

  if (!options.widths.empty()) {
    // The handle is that of the first character printed from the primary font or, when there was
    // none, of the primary font selected at the end of the stream.
    SizedFont& font = raster.Font(report.measuredFont);
    std::vector<WidthRow> rows;
    for (int code = 32; code <= 126; ++code) {
      WidthRow row{code, font.escapement[code], std::nullopt};
      // A code without ink, such as the space (32), keeps its escapement but has no box.
      if (GlyphBox box; GlyphBoxOf(font, static_cast<unsigned char>(code), &box)) row.box = box;
      rows.push_back(row);
    }
    if (!WriteWidths(options.widths, rows, &error)) Fatal(error);
  }
  if (!options.placements.empty() && !WritePlacements(options.placements, placements, &error))
    Fatal(error);
  if (options.verbose) {
    // Counts are kept by name, so a sequence ignored 500 times gives one line ending in "x500".
    for (const auto& [name, count] : report.skipped)
      Note("skipped " + name + " x" + std::to_string(count));
    Note(std::to_string(report.pages) + (report.pages == 1 ? " page" : " pages"));
  }
  // Checked last, so the widths and placements files are written even for a stopped run. With a
  // limit of 2, the flag is set when a third page would end; a stream of exactly two pages passes.
  if (report.stoppedAtPageLimit)
    Fatal("the stream holds more than " + std::to_string(options.maxPages) +
          " pages; stopped there (see --max-pages)");
  return kRenderOk;
}

}  // namespace

int main(int argc, char** argv) { return RunTool("glyfrule-render", kRenderFailed, Run, argc, argv); }
