#include "image/library_messages.h"

#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <mutex>

namespace glyfrule {

void QuietImageLibraries() {
  static std::once_flag once;
  std::call_once(once, [] {
    setMsgSeverity(L_SEVERITY_NONE);
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

}  // namespace glyfrule
