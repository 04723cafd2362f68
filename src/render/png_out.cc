/*
 * Names page files and writes a raster to one of them: through a 1-bit copy if asked, then PNG
 * bytes in memory, then one atomic write.
 */
#include "render/png_out.h"

#include <cstdio>
#include <memory>

#include "files/atomic_file.h"
#include "image/png_writer.h"

namespace glyfrule {

std::string PagePath(const std::string& prefix, int number) {
  return prefix + "-" + std::to_string(number) + ".png";
}

bool WritePagePng(PIX* page, const std::string& path, bool mono, std::string* error) {
  PixOwner binary;
  PIX* out = page;
  if (mono) {
    // `binary` owns the thresholded copy until the function returns; `page` is left unchanged for
    // the caller.
    binary.reset(pixThresholdToBinary(page, 128));
    if (!binary) {
      *error = "cannot write " + path + ": out of memory";
      return false;
    }
    out = binary.get();
  }
  // Encoded in memory, so a failing disk shows as our own error line.
  std::string png;
  if (!EncodePng(out, nullptr, &png, error)) {
    *error = "cannot write " + path + ": " + *error;
    return false;
  }
  return WriteFileAtomically(path, png, error);
}

}  // namespace glyfrule
