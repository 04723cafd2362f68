// Pages out as PNG files.
#ifndef GLYFRULE_RENDER_PNG_OUT_H_
#define GLYFRULE_RENDER_PNG_OUT_H_

#include <string>

#include "render/page_raster.h"

namespace glyfrule {

/// The file name of page `number` (from 1): PREFIX-NUMBER.png.
std::string PagePath(const std::string& prefix, int number);

/// Writes `page` (8-bit grey) to `path` as an 8-bit grey PNG, or as a
/// 1-bit PNG when `mono` (pixels darker than mid-grey become black), with
/// the page's resolution in the file (EncodePng: a fixed filter, a fast
/// zlib level). The file appears whole or not at all
/// (WriteFileAtomically). Returns false with `*error` set on failure.
bool WritePagePng(PIX* page, const std::string& path, bool mono, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_PNG_OUT_H_
