// Loading the page images a user names, with their sizes checked first.
#ifndef GLYFRULE_READ_IMAGE_INPUT_H_
#define GLYFRULE_READ_IMAGE_INPUT_H_

#include <string>
#include <vector>

#include "image/pix_owner.h"

namespace glyfrule {

/// Largest image side and area accepted: a 1200-dpi scan of Legal paper
/// fits; anything bigger is refused before it is decoded.
inline constexpr int kMaxImageSide = 20000;
inline constexpr long long kMaxImagePixels = 200000000;
/// Most pages one TIFF may bring: a job prints at most 95.
inline constexpr int kMaxTiffPages = 200;
/// Largest file read at all.
inline constexpr long long kMaxFileBytes = 1LL << 30;

/// Reads the PNG, TIFF (every page of it), JPEG or PNM image in `path`
/// ("-" for standard input) and appends its pages to `*pages`. Checks
/// each page's header against the limits above before decoding it.
/// Fails with `*error` = one line that names the file and the fault.
bool LoadImagePages(const std::string& path, std::vector<PixOwner>* pages, std::string* error);

/// The same for a file already in memory; `name` is used in messages.
bool DecodeImagePages(const std::string& name, const std::string& bytes,
                      std::vector<PixOwner>* pages, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_IMAGE_INPUT_H_
