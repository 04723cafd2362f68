/*
 * Decodes a PNG held in memory through libpng, either for its header size alone or into an 8-bit
 * grey PIX. Source carries the bytes, the read position and the error text, and Reader ties it to
 * libpng's callbacks. ReadHeader must run before ReadRows, because it sets up the conversion that
 * fixes the row size. A libpng error jumps back into whichever of the two is running; that one
 * returns false, and its caller reports the saved message.
 */
#include "image/png_decode.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace glyfrule {
namespace {

struct Source {
  const unsigned char* data;
  size_t size;
  size_t pos;
  char message[200];
};

void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  // Compared by subtraction, since pos never exceeds size while pos + length could wrap. png_error
  // does not return, so the copy below stays within the source.
  if (length > s->size - s->pos) png_error(png, "the file ends early");
  std::memcpy(out, s->data + s->pos, length);
  s->pos += length;
}

void OnError(png_structp png, png_const_charp message) {
  auto* s = static_cast<Source*>(png_get_error_ptr(png));
  // Copied before the jump, which abandons libpng's frames; text beyond 199 characters is cut.
  std::snprintf(s->message, sizeof s->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings (a bad ancillary chunk, a known odd colour profile) do not stop
// the page and mean nothing to a user.
void OnWarning(png_structp, png_const_charp) {}

// Owns libpng's read state.
struct Reader {
  explicit Reader(Source* source) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, source, OnError, OnWarning);
    if (png) info = png_create_info_struct(png);
    // info stays null when either create call fails, so callers test this one field for both.
    if (info) {
      png_set_read_fn(png, source, ReadBytes);
      png_set_chunk_malloc_max(png, kPngMaxChunkBytes);
    }
  }
  ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
  png_structp png = nullptr;
  png_infop info = nullptr;
};

// These two hold only plain C objects, so libpng's long jump back into
// them skips no destructor.
bool ReadHeader(png_structp png, png_infop info, bool toGrey, png_uint_32* w, png_uint_32* h) {
  // Set anew in each function, since a jump target dies when the function that set it returns.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  *w = png_get_image_width(png, info);
  *h = png_get_image_height(png, info);
  if (!toGrey) return true;
  const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (depth == 16) png_set_strip_16(png);
  if (type & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
  // The palette type carries the colour bit too, so an expanded palette also takes this step.
  if (type & PNG_COLOR_MASK_COLOR)
    png_set_rgb_to_gray_fixed(png, PNG_ERROR_ACTION_NONE, -1, -1);  // the standard weights
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // ReadRows writes straight into PIX rows, so a row must come to exactly one byte a pixel: 16-bit
  // RGB, for example, has shrunk from six bytes to one.
  if (png_get_channels(png, info) != 1 || png_get_bit_depth(png, info) != 8 ||
      png_get_rowbytes(png, info) != *w)
    png_error(png, "cannot convert to grey");
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  // Reads on to the end chunk, so a file cut off after its last row is still refused.
  png_read_end(png, nullptr);
  return true;
}

std::string Reason(const Source& s) {
  return s.message[0] ? std::string(s.message) : std::string("unreadable");
}

}  // namespace

bool ReadPngSize(std::string_view bytes, int* width, int* height, std::string* error) {
  Source source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0, ""};
  Reader reader(&source);
  if (!reader.info) {
    *error = "out of memory";
    return false;
  }
  png_uint_32 w = 0, h = 0;
  png_set_user_limits(reader.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);  // the caller judges size
  if (!ReadHeader(reader.png, reader.info, false, &w, &h)) {
    *error = Reason(source);
    return false;
  }
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

bool DecodePngGrey(std::string_view bytes, int width, int height, PixOwner* grey,
                   std::string* error) {
  Source source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0, ""};
  Reader reader(&source);
  if (!reader.info) {
    *error = "out of memory";
    return false;
  }
  png_set_user_limits(reader.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_uint_32 w = 0, h = 0;
  if (!ReadHeader(reader.png, reader.info, true, &w, &h)) {
    *error = Reason(source);
    return false;
  }
  // The PIX is sized from the caller's width and height, so both must match before libpng writes
  // through the row pointers.
  if (w != static_cast<png_uint_32>(width) || h != static_cast<png_uint_32>(height)) {
    *error = "the header changed";
    return false;
  }
  PixOwner pix(pixCreateNoInit(width, height, 8));
  if (!pix) {
    *error = "out of memory";
    return false;
  }
  // libpng writes bytes in picture order straight into the PIX's rows;
  // one swap afterwards puts them in Leptonica's word order.
  std::vector<png_bytep> rows(height);
  l_uint32* data = pixGetData(pix.get());
  const int wpl = pixGetWpl(pix.get());
  for (int y = 0; y < height; ++y)
    rows[y] = reinterpret_cast<png_bytep>(data + static_cast<size_t>(y) * wpl);
  if (!ReadRows(reader.png, rows.data())) {
    *error = Reason(source);
    return false;
  }
  pixEndianByteSwap(pix.get());
  if (const png_uint_32 dpi = png_get_x_pixels_per_inch(reader.png, reader.info); dpi > 0)
    pixSetResolution(pix.get(), dpi, png_get_y_pixels_per_inch(reader.png, reader.info));
  *grey = std::move(pix);
  return true;
}

}  // namespace glyfrule
