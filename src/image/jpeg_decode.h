// JPEG pages decoded by libjpeg straight to 8-bit grey.
#ifndef GLYFRULE_IMAGE_JPEG_DECODE_H_
#define GLYFRULE_IMAGE_JPEG_DECODE_H_

#include <string>
#include <string_view>

#include "image/pix_owner.h"

namespace glyfrule {

/// The size in the header of the JPEG in `bytes`. Fails with `*error` =
/// libjpeg's reason.
bool ReadJpegSize(std::string_view bytes, int* width, int* height, std::string* error);

/// Decodes the JPEG in `bytes` to an 8-bit grey PIX in `*grey`, through
/// libjpeg's own grey output (the luminance a colour JPEG already holds),
/// one byte a pixel. Damaged data is refused, not filled in: a width
/// read off a patched page cannot be trusted. Refuses CMYK, which libjpeg
/// cannot turn to grey and no scanner writes, and a size other than
/// `width` x `height`. Fails with `*error` = the reason, e.g. libjpeg's
/// "Premature end of JPEG file". Safe on several threads at once.
bool DecodeJpegGrey(std::string_view bytes, int width, int height, PixOwner* grey,
                    std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_IMAGE_JPEG_DECODE_H_
