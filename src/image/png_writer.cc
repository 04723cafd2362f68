#include "image/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <new>

namespace glyfrule {

static_assert(kPngZlibStrategy == Z_RLE);

namespace {

constexpr double kMetresPerInch = 0.0254;

struct Sink {
  std::string* out;
  char message[200];
};

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  try {
    sink->out->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");  // no exception may cross libpng
  }
}

void Flush(png_structp) {}

// libpng would print its reason and abort; the caller words it instead.
void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Leptonica keeps each 32-bit word in the machine's order; PNG rows are
// bytes in picture order. Converts one row into `row`.
void PictureOrder(const l_uint32* line, int words, png_bytep row) {
  for (int i = 0; i < words; ++i) {
    const l_uint32 w = line[i];
    row[4 * i] = static_cast<png_byte>(w >> 24);
    row[4 * i + 1] = static_cast<png_byte>(w >> 16);
    row[4 * i + 2] = static_cast<png_byte>(w >> 8);
    row[4 * i + 3] = static_cast<png_byte>(w);
  }
}

// Only plain C objects live in here, so the long jump back out of libpng
// skips no destructor.
bool Encode(png_structp png, png_infop info, PIX* pix, const PngPalette* palette,
            png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int w = pixGetWidth(pix), h = pixGetHeight(pix), depth = pixGetDepth(pix);
  const int wpl = pixGetWpl(pix);
  // A small palette packs several pixels a byte, which zlib then has
  // that many times fewer bytes to go through.
  const size_t colours = palette ? palette->size() : 0;
  const int fileDepth = !palette       ? depth
                        : colours <= 2  ? 1
                        : colours <= 4  ? 2
                        : colours <= 16 ? 4
                                        : 8;
  png_set_IHDR(png, info, w, h, fileDepth, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette) {
    png_color entries[256];
    for (size_t i = 0; i < colours; ++i)
      entries[i] = png_color{(*palette)[i][0], (*palette)[i][1], (*palette)[i][2]};
    png_set_PLTE(png, info, entries, static_cast<int>(colours));
  }
  if (const int dpi = pixGetXRes(pix); dpi > 0) {
    const auto perMetre = static_cast<png_uint_32>(dpi / kMetresPerInch + 0.5);
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, kPngZlibLevel);
  png_set_compression_strategy(png, kPngZlibStrategy);
  png_write_info(png, info);
  if (depth == 1) png_set_invert_mono(png);  // Leptonica's 1 is ink, PNG's 1 is white
  if (fileDepth < depth) png_set_packing(png);  // one index a byte in, packed in the file
  const l_uint32* data = pixGetData(pix);
  for (int y = 0; y < h; ++y) {
    PictureOrder(data + static_cast<size_t>(y) * wpl, wpl, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool EncodePng(PIX* pix, const PngPalette* palette, std::string* png, std::string* error) {
  const int depth = pixGetDepth(pix);
  if (depth != 1 && depth != 8) {
    *error = "PNG encoding needs a 1- or 8-bit image";
    return false;
  }
  if (palette && (depth != 8 || palette->empty() || palette->size() > 256)) {
    *error = "PNG encoding needs an 8-bit image and 1 to 256 colours for a palette";
    return false;
  }
  Sink sink{png, ""};
  png->clear();
  png_structp writer =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
  png_infop info = writer ? png_create_info_struct(writer) : nullptr;
  if (!info) {
    png_destroy_write_struct(&writer, nullptr);
    *error = "out of memory";
    return false;
  }
  png_set_write_fn(writer, &sink, Append, Flush);
  std::vector<png_byte> row(static_cast<size_t>(pixGetWpl(pix)) * 4);
  const bool ok = Encode(writer, info, pix, palette, row.data());
  png_destroy_write_struct(&writer, &info);
  if (!ok) *error = std::string("PNG encoding failed: ") + sink.message;
  return ok;
}

}  // namespace glyfrule
