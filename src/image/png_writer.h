// PNG encoding for both tools' pictures: the rendered pages and the
// reader's overlays. A fixed "up" filter and a fast zlib level: on these
// mostly white pages that takes well under half the time of libpng's
// per-row filter search and gives smaller files.
#ifndef GLYFRULE_IMAGE_PNG_WRITER_H_
#define GLYFRULE_IMAGE_PNG_WRITER_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "image/pix_owner.h"

namespace glyfrule {

/// zlib level of every PNG written (1 fastest .. 9 smallest): past 1 the
/// time grows much faster than the files shrink on printed pages.
inline constexpr int kPngZlibLevel = 1;

/// zlib strategy of every PNG written: runs only (Z_RLE). On printed
/// pages, whose rows after the "up" filter are mostly zeros, it is as fast
/// as level 1 and a quarter to a third smaller; on noisy scans too.
inline constexpr int kPngZlibStrategy = 3;  // Z_RLE, without zlib.h here

/// Colours of a palette PNG, by index: red, green, blue.
using PngPalette = std::vector<std::array<uint8_t, 3>>;

/// Encodes `pix` as a PNG into `*png`:
///  - 1 bpp: a 1-bit grey PNG, Leptonica's 1 (black) as PNG's black;
///  - 8 bpp without `palette`: an 8-bit grey PNG;
///  - 8 bpp with `palette`: a palette PNG, each pixel's value the index of
///    its colour (every value must be below palette->size(), at most 256
///    entries), packed 2, 4 or 8 pixels a byte when the palette is that
///    small.
/// A colormap inside `pix` is ignored. The resolution of `pix`, when set,
/// goes into the file (pHYs). Fails, with `*error` = libpng's reason or
/// what the input lacks, for any other depth or palette.
bool EncodePng(PIX* pix, const PngPalette* palette, std::string* png, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_IMAGE_PNG_WRITER_H_
