// Owners for Leptonica objects, so no early return leaks one. Both tools
// that handle images hold them this way.
#ifndef GLYFRULE_IMAGE_PIX_OWNER_H_
#define GLYFRULE_IMAGE_PIX_OWNER_H_

#include <leptonica/allheaders.h>

#include <memory>

namespace glyfrule {

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
/// Owns one PIX; null stands for "no image".
using PixOwner = std::unique_ptr<PIX, PixDeleter>;

struct BmfDeleter {
  void operator()(L_BMF* bmf) const { bmfDestroy(&bmf); }
};
/// Owns one bitmap font of Leptonica's.
using BmfOwner = std::unique_ptr<L_BMF, BmfDeleter>;

struct LeptBytesDeleter {
  void operator()(l_uint8* bytes) const { lept_free(bytes); }
};
/// Owns a buffer that Leptonica allocated (pixWriteMem and the like).
using LeptBytes = std::unique_ptr<l_uint8, LeptBytesDeleter>;

}  // namespace glyfrule

#endif  // GLYFRULE_IMAGE_PIX_OWNER_H_
