/*
 * Maps a code to the character it prints, passing ASCII through and looking up the upper half in a
 * table built with iconv on first use.
 */
#include "render/pc8.h"

#include <iconv.h>

#include <array>
#include <cstring>

namespace glyfrule {
namespace {

std::array<char32_t, 128> UpperHalf() {
  std::array<char32_t, 128> table{};
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  // Without the converter the table stays all zero, so the upper half draws nothing while ASCII
  // still works.
  if (cd == reinterpret_cast<iconv_t>(-1)) return table;
  for (int i = 0; i < 128; ++i) {
    char in = static_cast<char>(128 + i);
    unsigned char out[4] = {0, 0, 0, 0};
    char* inp = &in;
    char* outp = reinterpret_cast<char*>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    // A code counts as converted only if all four output bytes were written; otherwise its entry
    // stays 0.
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) && outLeft == 0)
      table[i] = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
    // Returns the converter to its initial state, so a failed code cannot affect the next one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return table;
}

}  // namespace

char32_t Pc8ToUnicode(unsigned char code) {
  if (code >= 32 && code <= 126) return code;
  if (code < 128) return 0;
  static const std::array<char32_t, 128> kUpper = UpperHalf();
  return kUpper[code - 128];
}

}  // namespace glyfrule
