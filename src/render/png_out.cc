#include "render/png_out.h"

#include "render/atomic_file.h"

namespace glyfrule {

std::string PagePath(const std::string& prefix, int number) {
  return prefix + "-" + std::to_string(number) + ".png";
}

bool WritePagePng(PIX* page, const std::string& path, bool mono, std::string* error) {
  PixPtr binary;
  PIX* out = page;
  if (mono) {
    binary.reset(pixThresholdToBinary(page, 128));
    if (!binary) {
      *error = "cannot write " + path + ": out of memory";
      return false;
    }
    out = binary.get();
  }
  // Mostly white paper: a fast zlib level makes a page in half the time
  // of the default for a file about 40% larger.
  pixSetZlibCompression(out, 3);
  return WriteFileAtomically(
      path, [out](FILE* f) { return pixWriteStreamPng(f, out, 0) == 0; }, error);
}

}  // namespace glyfrule
