// Fuzz target: any byte stream must run through the tokenizer and the
// printer without a crash, a hang or a mark at a position that is not a
// finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "render/printer.h"

namespace {

using namespace glyfrule;

bool Finite(double v) { return std::isfinite(v); }

// Stands in for fonts and raster: every character is 25 dots wide.
class CheckingDevice : public PageDevice {
 public:
  int SelectFont(FontSlot, const FontRequest& request) override {
    if (request.heightQuarters < 0) std::abort();
    return 0;
  }
  Escapement EscapementOf(int font, unsigned char) override {
    if (font != 0) std::abort();
    return {25.0, 25, 25, 1};
  }
  void DrawChar(int, unsigned char, double x, double y) override {
    if (!Finite(x) || !Finite(y)) std::abort();
  }
  void FillRect(double x, double y, double width, double height, int fill,
                double shade) override {
    if (!Finite(x) || !Finite(y) || !Finite(width) || !Finite(height) || !Finite(shade) ||
        width < 0 || height < 0 || fill < 0)
      std::abort();
  }
  void EndPage() override { ++pages; }
  int pages = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view stream(reinterpret_cast<const char*>(data), size);

  // The tokenizer alone: it must move on at every event.
  PclTokenizer t;
  t.input = stream;
  PclEvent e;
  std::size_t events = 0;
  while (NextPclEvent(t, &e)) {
    if (t.pos > size || ++events > size + 1) std::abort();
  }

  for (bool fractional : {false, true}) {
    CheckingDevice device;
    PrinterSetup setup;
    setup.fractionalAdvance = fractional;
    const PrinterReport report = RunPrinter(stream, setup, device);
    if (report.pages != device.pages || report.pages < 0) std::abort();
  }
  return 0;
}
