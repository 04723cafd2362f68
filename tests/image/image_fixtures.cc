/*
 * Builds small PNG, JPEG and TIFF files by driving libpng, libjpeg and libtiff, and returns their
 * bytes as strings. PNG and JPEG output is gathered in memory, while TIFF goes through a temporary
 * file under /tmp, both to write one and to look inside one. The functions that alter a PNG take a
 * finished file by value and patch bytes at offsets fixed by the PNG chunk layout, so the caller's
 * copy stays as it was.
 */
#include "image/image_fixtures.h"

#include <png.h>
#include <stdlib.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <jpeglib.h>

namespace glyfrule::test {
namespace {

// libpng hands over its output piece by piece; the io pointer is the string given to
// png_set_write_fn, so the pieces join up in file order.
void Append(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}
// A string has nothing to flush, but passing null instead would make libpng use its default flush,
// which takes the io pointer for a FILE*.
void Flush(png_structp) {}

}  // namespace

std::string MakePng(int width, int height, int colorType, int bitDepth,
                    const std::vector<uint8_t>& rows, bool interlaced,
                    const std::vector<uint8_t>& palette) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) throw std::runtime_error("libpng failed");
  png_set_write_fn(png, &out, Append, Flush);
  png_set_IHDR(png, info, width, height, bitDepth, colorType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) {
    std::vector<png_color> colours;
    // Only whole triples count: 7 bytes give colours at 0 and 3, and the seventh byte is dropped.
    for (size_t i = 0; i + 2 < palette.size(); i += 3)
      colours.push_back(png_color{palette[i], palette[i + 1], palette[i + 2]});
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  }
  png_write_info(png, info);
  // The row size follows from the header just set and is rounded up to whole bytes: 9 pixels of 1
  // bit take 2 bytes. `rows` must hold `height` rows of this size.
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<png_bytep> pointers;
  for (int y = 0; y < height; ++y)
    pointers.push_back(const_cast<png_bytep>(rows.data() + y * rowBytes));
  // Takes all rows at once because Adam7 goes over the picture in several passes, which this call
  // runs itself.
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string MakeJpeg(int width, int height, int components, const std::vector<uint8_t>& pixels) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on in_color_space, so that is set before; the quality comes after, or the
  // defaults would overwrite it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + c.next_scanline * width * components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // `buffer` and `size` are final only after jpeg_finish_compress. The memory was allocated by
  // libjpeg and is the caller's to free, hence the copy first.
  std::string out(reinterpret_cast<char*>(buffer), size);
  free(buffer);
  return out;
}

std::string MakeTiff(const std::vector<TiffSpec>& pages) {
  char name[] = "/tmp/glyfrule-tiff-XXXXXX";
  // mkstemp fills in the X's and creates the file; the descriptor is not needed, since TIFFOpen
  // opens the file by name.
  const int fd = mkstemp(name);
  close(fd);
  TIFF* tif = TIFFOpen(name, "w");
  for (const TiffSpec& p : pages) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (!p.colormap.empty()) {
      // The map holds all reds, then all greens, then all blues: for 4 bits, 48 entries, with
      // green from 16 and blue from 32.
      const size_t n = p.colormap.size() / 3;
      TIFFSetField(tif, TIFFTAG_COLORMAP, p.colormap.data(), p.colormap.data() + n,
                   p.colormap.data() + 2 * n);
    }
    const size_t rowBytes = (static_cast<size_t>(p.width) * p.bits * p.samples + 7) / 8;
    if (p.tile) {
      TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.tile);
      TIFFSetField(tif, TIFFTAG_TILELENGTH, p.tile);
      const size_t pixelBytes = static_cast<size_t>(p.bits) * p.samples / 8;  // whole bytes only
      // TIFFTileSize works from the tile tags, so they must be set by now.
      std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize(tif)));
      for (int ty = 0; ty < p.height; ty += p.tile)
        for (int tx = 0; tx < p.width; tx += p.tile) {
          // Edge tiles reach past the picture, and the buffer is reused: at width 20 and tile 16
          // the second tile has 4 real columns, and the rest must not repeat the tile before.
          std::fill(tile.begin(), tile.end(), 0);
          for (int y = 0; y < p.tile && ty + y < p.height; ++y)
            for (int x = 0; x < p.tile && tx + x < p.width; ++x)
              std::memcpy(tile.data() + (static_cast<size_t>(y) * p.tile + x) * pixelBytes,
                          p.rows.data() + (ty + y) * rowBytes + (tx + x) * pixelBytes, pixelBytes);
          TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
        }
    } else {
      // The whole page becomes one strip, so the first strip's offset is where all its pixels
      // start.
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.height);
      for (int y = 0; y < p.height; ++y)
        TIFFWriteScanline(tif, const_cast<uint8_t*>(p.rows.data() + y * rowBytes), y, 0);
    }
    // Ends this page and starts an empty directory, which is why every tag is set again for each
    // page.
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::remove(name);
  return s.str();
}

uint64_t TiffStripOffset(const std::string& tiff, int page) {
  char name[] = "/tmp/glyfrule-tiff-XXXXXX";
  const int fd = mkstemp(name);
  if (write(fd, tiff.data(), tiff.size()) != static_cast<ssize_t>(tiff.size())) throw std::runtime_error("write");
  close(fd);
  TIFF* tif = TIFFOpen(name, "r");
  uint64_t* offsets = nullptr;
  TIFFSetDirectory(tif, static_cast<tdir_t>(page));
  TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets);
  // The array belongs to the open TIFF, so the value is taken before TIFFClose. The result is 0
  // when no offsets were found.
  const uint64_t offset = offsets ? offsets[0] : 0;
  TIFFClose(tif);
  std::remove(name);
  return offset;
}

std::string BreakPngCrc(std::string png) {
  const size_t idat = png.find("IDAT");
  if (idat == std::string::npos) throw std::runtime_error("no IDAT");
  // A chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC, so the length
  // lies just before the type.
  const auto* p = reinterpret_cast<const unsigned char*>(png.data()) + idat - 4;
  const size_t length = size_t(p[0]) << 24 | size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3];
  // The first CRC byte: with "IDAT" at 37 and 10 bytes of data it is at 51. Flipping one bit
  // leaves the data itself unchanged.
  png[idat + 4 + length] ^= 0x01;
  return png;
}

std::string ClaimPngSize(std::string png, uint32_t width, uint32_t height) {
  auto put = [&](size_t at, uint32_t v) {
    // Most significant byte first, as PNG stores numbers: 258 becomes 0, 0, 1, 2.
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  put(16, width);  // IHDR's data begins behind the signature, length and type
  put(20, height);
  // The CRC covers the type and the 13 data bytes, offsets 12 to 28, so it is computed after both
  // sizes are in place and stored at 29.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data()) + 12, 17);
  put(29, static_cast<uint32_t>(crc));
  return png;
}

}  // namespace glyfrule::test
