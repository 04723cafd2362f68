// decode_page FILE: reads FILE and decodes it to 8-bit grey through the
// very decoders glyfrule-read uses (libpng's or libjpeg's, as the file's
// first bytes say), then exits. It links nothing of the reader, not even
// Tesseract, so its time is what a page costs before any reading: the
// whole-process benchmark weighs glyfrule-read against it.
//
// Exit status: 0 decoded; 1 the file cannot be read, is neither PNG nor
// JPEG, or does not decode (the reason on standard error).
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "files/whole_file.h"
#include "image/jpeg_decode.h"
#include "image/png_decode.h"

namespace {

/// Largest file read, in bytes: as glyfrule-read's own bound.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

bool Decode(const std::string& bytes, std::string* error) {
  using namespace glyfrule;
  const std::string_view view(bytes);
  int w = 0, h = 0;
  PixOwner grey;
  if (view.substr(0, 8) == "\x89PNG\r\n\x1a\n")
    return ReadPngSize(view, &w, &h, error) && DecodePngGrey(view, w, h, &grey, error);
  if (view.substr(0, 3) == "\xff\xd8\xff")
    return ReadJpegSize(view, &w, &h, error) && DecodeJpegGrey(view, w, h, &grey, error);
  *error = "neither PNG nor JPEG";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: decode_page FILE\n", stderr);
    return 1;
  }
  std::string bytes, error;
  if (const int err = glyfrule::ReadWholeFile(argv[1], kMaxFileBytes, &bytes); err != 0) {
    std::fprintf(stderr, "decode_page: %s: %s\n", argv[1], std::strerror(err));
    return 1;
  }
  if (!Decode(bytes, &error)) {
    std::fprintf(stderr, "decode_page: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
