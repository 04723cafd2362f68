#include "image/jpeg_decode.h"

#include <cstdio>  // jpeglib.h needs FILE
#include <csetjmp>
#include <vector>

#include <jpeglib.h>

namespace glyfrule {
namespace {

struct ErrorSink {
  jpeg_error_mgr mgr;  // first, so libjpeg's pointer is ours
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
  auto* sink = reinterpret_cast<ErrorSink*>(cinfo->err);
  cinfo->err->format_message(cinfo, sink->message);
  std::longjmp(sink->jump, 1);
}

// Level -1 is damaged data ("Corrupt JPEG data", "Premature end of JPEG
// file"): that ends the page. Higher levels are traces, never shown.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0) OnError(cinfo);
}

void Silent(j_common_ptr) {}

// Owns libjpeg's decompressor, its errors routed into `sink`.
struct Decompressor {
  explicit Decompressor(std::string_view bytes) {
    info.err = jpeg_std_error(&sink.mgr);
    sink.mgr.error_exit = OnError;
    sink.mgr.emit_message = OnMessage;
    sink.mgr.output_message = Silent;
    sink.message[0] = 0;
    this->bytes = bytes;
  }
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&info);
  }
  jpeg_decompress_struct info{};
  ErrorSink sink;
  std::string_view bytes;
  bool created = false;
};

// Plain C objects only from here to the long jumps back, so none of them
// skips a destructor.
bool Header(Decompressor* d) {
  if (setjmp(d->sink.jump)) return false;
  jpeg_create_decompress(&d->info);
  d->created = true;
  jpeg_mem_src(&d->info, reinterpret_cast<const unsigned char*>(d->bytes.data()),
               static_cast<unsigned long>(d->bytes.size()));
  jpeg_read_header(&d->info, TRUE);
  return true;
}

bool Rows(Decompressor* d, JSAMPROW* rows, int height) {
  if (setjmp(d->sink.jump)) return false;
  d->info.out_color_space = JCS_GRAYSCALE;
  jpeg_start_decompress(&d->info);
  if (d->info.output_components != 1) {
    std::snprintf(d->sink.message, sizeof d->sink.message, "cannot convert to grey");
    return false;
  }
  for (int y = 0; y < height;) {
    const auto n = jpeg_read_scanlines(&d->info, rows + y, height - y);
    if (n == 0) {  // a memory source never suspends; be sure all the same
      std::snprintf(d->sink.message, sizeof d->sink.message, "the file ends early");
      return false;
    }
    y += static_cast<int>(n);
  }
  // No jpeg_finish_decompress: what follows the last row (a stray byte
  // before the end marker) cannot spoil the page.
  return true;
}

}  // namespace

bool ReadJpegSize(std::string_view bytes, int* width, int* height, std::string* error) {
  Decompressor d(bytes);
  if (!Header(&d)) {
    *error = d.sink.message;
    return false;
  }
  *width = static_cast<int>(d.info.image_width);
  *height = static_cast<int>(d.info.image_height);
  return true;
}

bool DecodeJpegGrey(std::string_view bytes, int width, int height, PixOwner* grey,
                    std::string* error) {
  Decompressor d(bytes);
  if (!Header(&d)) {
    *error = d.sink.message;
    return false;
  }
  if (d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK) {
    *error = "a CMYK JPEG (save the scan as grey or colour)";
    return false;
  }
  if (d.info.image_width != static_cast<JDIMENSION>(width) ||
      d.info.image_height != static_cast<JDIMENSION>(height)) {
    *error = "the header changed";
    return false;
  }
  PixOwner pix(pixCreateNoInit(width, height, 8));
  if (!pix) {
    *error = "out of memory";
    return false;
  }
  std::vector<JSAMPROW> rows(height);
  l_uint32* data = pixGetData(pix.get());
  const int wpl = pixGetWpl(pix.get());
  for (int y = 0; y < height; ++y)
    rows[y] = reinterpret_cast<JSAMPROW>(data + static_cast<size_t>(y) * wpl);
  if (!Rows(&d, rows.data(), height)) {
    *error = d.sink.message;
    return false;
  }
  pixEndianByteSwap(pix.get());  // rows came in picture order
  if (d.info.density_unit == 1 && d.info.X_density > 0)
    pixSetResolution(pix.get(), d.info.X_density, d.info.Y_density);
  *grey = std::move(pix);
  return true;
}

}  // namespace glyfrule
