#include "image/library_messages.h"

#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <mutex>

namespace glyfrule {

namespace {

// Leptonica writes some complaints (a PNM header's odd maxval) straight to
// its stderr handler, whatever the severity: they go nowhere.
void DropLeptonicaText(const char*) {}

}  // namespace

void QuietImageLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    setMsgSeverity(L_SEVERITY_NONE);
    leptSetStderrHandler(DropLeptonicaText);
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

}  // namespace glyfrule
