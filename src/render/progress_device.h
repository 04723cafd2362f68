// A PageDevice that counts the pages another one writes on the progress
// line, so the printer's page loop stays as it is.
#ifndef GLYFRULE_RENDER_PROGRESS_DEVICE_H_
#define GLYFRULE_RENDER_PROGRESS_DEVICE_H_

#include "progress/progress_line.h"
#include "render/page_device.h"

namespace glyfrule {

class ProgressDevice : public PageDevice {
 public:
  /// `inner` does the work and `line` counts its pages; both must
  /// outlive this device.
  ProgressDevice(PageDevice& inner, ProgressLine& line) : inner_(inner), line_(line) {}

  int SelectFont(FontSlot slot, const FontRequest& request) override {
    return inner_.SelectFont(slot, request);
  }
  Escapement EscapementOf(int font, unsigned char code) override {
    return inner_.EscapementOf(font, code);
  }
  void DrawChar(int font, unsigned char code, double x, double y) override {
    inner_.DrawChar(font, code, x, y);
  }
  void FillRect(double x, double y, double width, double height, int fill,
                double shadePercent) override {
    inner_.FillRect(x, y, width, height, fill, shadePercent);
  }
  /// The page is counted once the inner device has written it.
  void EndPage() override {
    inner_.EndPage();
    line_.PageDone();
  }

 private:
  PageDevice& inner_;
  ProgressLine& line_;
};

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_PROGRESS_DEVICE_H_
