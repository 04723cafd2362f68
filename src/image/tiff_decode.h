// TIFF pages: counted from the file's directories, and decoded one at a
// time by libtiff to 8-bit grey.
#ifndef GLYFRULE_IMAGE_TIFF_DECODE_H_
#define GLYFRULE_IMAGE_TIFF_DECODE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/pix_owner.h"

namespace glyfrule {

/// Largest single allocation libtiff may make, in bytes: a strip or tile
/// of the largest page the tools accept fits; a header that asks for more
/// is damaged.
inline constexpr int64_t kTiffMaxAllocBytes = 1LL << 30;

/// Largest band of RGBA pixels, in bytes, for the layouts read through
/// libtiff's RGBA interface (tiles, separate planes, subsampled colour):
/// a band is one row of strips or tiles, so each is decoded once. A page
/// whose strips would make a larger band is refused.
inline constexpr int64_t kTiffMaxBandBytes = 64LL << 20;

/// One page as its directory gives it.
struct TiffPage {
  int width = 0;
  int height = 0;
  uint64_t directory = 0;  ///< the directory's offset in the file
};

/// Reads the directories of the TIFF in `bytes`, decoding no picture:
/// each page's size and where its directory lies. Stops after
/// `maxPages` + 1 pages, so a caller sees that there are too many without
/// walking them all. Fails with `*error` = libtiff's reason when the
/// first directory cannot be read. A damaged later one ends the list:
/// the pages before it stand, and `*damage` says which page it is and
/// why ("page 5: libtiff's reason"); it is left empty where every
/// directory reads.
bool ReadTiffPages(std::string_view bytes, int maxPages, std::vector<TiffPage>* pages,
                   std::string* damage, std::string* error);

/// Decodes `page` (from ReadTiffPages on the same `bytes`) to an 8-bit
/// grey PIX in `*grey`. Strips of grey, bilevel, palette or RGB samples
/// are read a row at a time (JPEG-compressed colour as libtiff's RGB);
/// other layouts through libtiff's RGBA interface a row of strips or
/// tiles at a time, at most kTiffMaxBandBytes (a strip or tile larger
/// than that decoded is refused). Either way the page costs
/// one byte a pixel and a strip or band. Fails with `*error` = the reason,
/// libtiff's words where it gave them. Safe on several threads at once:
/// each call opens its own libtiff handle on the shared bytes.
bool DecodeTiffGrey(std::string_view bytes, const TiffPage& page, PixOwner* grey,
                    std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_IMAGE_TIFF_DECODE_H_
