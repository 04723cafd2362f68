// Small image files of every kind the readers meet, made with the
// libraries themselves, and ways to damage them.
#ifndef GLYFRULE_TESTS_IMAGE_IMAGE_FIXTURES_H_
#define GLYFRULE_TESTS_IMAGE_IMAGE_FIXTURES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace glyfrule::test {

/// A PNG of `width` x `height` with libpng's `colorType` and `bitDepth`,
/// its packed rows given whole in `rows` (`height` rows of the PNG's row
/// size), a palette of RGB triples for palette PNGs, Adam7 when
/// `interlaced`.
std::string MakePng(int width, int height, int colorType, int bitDepth,
                    const std::vector<uint8_t>& rows, bool interlaced = false,
                    const std::vector<uint8_t>& palette = {});

/// A JPEG of `width` x `height` of `components` (1 grey, 3 RGB) samples a
/// pixel, `pixels` row by row.
std::string MakeJpeg(int width, int height, int components, const std::vector<uint8_t>& pixels);

/// One TIFF page for MakeTiff.
struct TiffSpec {
  int width = 8, height = 4;
  int bits = 8, samples = 1;
  int photometric = 1;   ///< PHOTOMETRIC_MINISBLACK
  int compression = 1;   ///< COMPRESSION_NONE
  int tile = 0;          ///< tile side (a multiple of 16), 0 for strips
  std::vector<uint8_t> rows;  ///< packed samples, row by row
  std::vector<uint16_t> colormap;  ///< 3 * 2^bits entries for a palette page
};

/// A TIFF holding `pages`, written with libtiff.
std::string MakeTiff(const std::vector<TiffSpec>& pages);

/// Where the first strip of page `page` (from 0) of `tiff` lies in it.
uint64_t TiffStripOffset(const std::string& tiff, int page);

/// `png` with the stored CRC of its first IDAT chunk changed.
std::string BreakPngCrc(std::string png);

/// `png` whose header claims `width` x `height`, its CRC made to match.
std::string ClaimPngSize(std::string png, uint32_t width, uint32_t height);

}  // namespace glyfrule::test

#endif  // GLYFRULE_TESTS_IMAGE_IMAGE_FIXTURES_H_
