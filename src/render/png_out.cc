#include "render/png_out.h"

#include <cstdio>
#include <memory>

#include "files/atomic_file.h"

namespace glyfrule {

std::string PagePath(const std::string& prefix, int number) {
  return prefix + "-" + std::to_string(number) + ".png";
}

bool WritePagePng(PIX* page, const std::string& path, bool mono, std::string* error) {
  PixOwner binary;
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
  // Encoded in memory, so a failing disk shows as our own error line and
  // not as libpng's.
  l_uint8* data = nullptr;
  size_t size = 0;
  if (pixWriteMemPng(&data, &size, out, 0) != 0 || !data) {
    *error = "cannot write " + path + ": PNG encoding failed";
    return false;
  }
  LeptBytes owned(data);
  return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data), size),
                             error);
}

}  // namespace glyfrule
