// PNG pages decoded by libpng straight to 8-bit grey.
#ifndef GLYFRULE_IMAGE_PNG_DECODE_H_
#define GLYFRULE_IMAGE_PNG_DECODE_H_

#include <string>
#include <string_view>

#include "image/pix_owner.h"

namespace glyfrule {

/// Largest ancillary chunk (text, profile) libpng may allocate, in bytes:
/// no real scan carries one near it, and a declared length is allocated
/// before it is read.
inline constexpr unsigned long kPngMaxChunkBytes = 16ul << 20;

/// The size libpng reads from the header of the PNG in `bytes`. Fails with
/// `*error` = the reason (libpng's own words where it gave them).
bool ReadPngSize(std::string_view bytes, int* width, int* height, std::string* error);

/// Decodes the PNG in `bytes` to an 8-bit grey PIX in `*grey`, with
/// libpng's own transforms: palette expanded, low bit depths widened,
/// 16 bits cut to 8, colour to luminance, alpha dropped. The picture costs
/// one byte a pixel and a row of the file's own depth; nothing larger is
/// allocated. Refuses a size other than `width` x `height` (what the
/// header gave when the file was opened). Fails with `*error` = the
/// reason, e.g. libpng's "IDAT: CRC error". Safe on several threads at
/// once.
bool DecodePngGrey(std::string_view bytes, int width, int height, PixOwner* grey,
                   std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_IMAGE_PNG_DECODE_H_
