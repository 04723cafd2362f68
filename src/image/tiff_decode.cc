/*
 * Lists the pages of a TIFF held in memory and decodes one page at a time to 8-bit grey. Both
 * entry points build a Memory over the caller's bytes and open libtiff on it, so reads, seeks and
 * error texts go through that one struct. The listing keeps each page's size and directory offset,
 * and decoding takes such an entry back and jumps straight to its directory. Layouts that
 * RowReadable accepts are converted scanline by scanline; the others go through libtiff's RGBA
 * reader in bands. Both ways write bytes in picture order, which are swapped to Leptonica's word
 * order once at the end.
 */
#include "image/tiff_decode.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <algorithm>

namespace glyfrule {
namespace {

// The file in memory, as libtiff's client procedures see it, and the
// first error libtiff reported on it.
struct Memory {
  // Borrowed from the caller's view: the bytes must outlive the TIFF handle.
  const char* data;
  toff_t size;
  // May lie past `size` after a seek; ReadProc then gives 0 bytes.
  toff_t pos;
  // Empty means "no error so far"; ReadTiffPages relies on this to tell a damaged file from one
  // that simply ended.
  char message[200];
};

// Copies what is left when fewer than `n` bytes remain: with size 100 and pos 90, a request for 20
// returns 10.
tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<Memory*>(h);
  if (n < 0 || m->pos >= m->size) return 0;
  const toff_t count = std::min<toff_t>(static_cast<toff_t>(n), m->size - m->pos);
  std::memcpy(buf, m->data + m->pos, count);
  m->pos += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

// `toff_t` is unsigned, so the sum is tested for wrapping before it is made; a refused seek leaves
// `pos` where it was.
toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<Memory*>(h);
  const toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  m->pos = base + offset;
  return m->pos;
}

// Nothing to release: the buffer belongs to the caller.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<Memory*>(h)->size; }

// The bytes are mapped already: libtiff reads strips straight from them.
int MapProc(thandle_t h, void** base, toff_t* size) {
  auto* m = static_cast<Memory*>(h);
  *base = const_cast<char*>(m->data);  // read-only use: the file is opened "r"
  *size = m->size;
  return 1;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff breaks some messages over lines ("Tag NumberOfInks:\n  Value
// ..."); the reason goes into one line of a tool's, so each line break,
// with the spaces around it, becomes one space.
void FoldToOneLine(char* text) {
  // Folding in place works because each character read writes at most one, so `out` never
  // overtakes `in`. "Inks:\n  Value" becomes "Inks: Value".
  char* out = text;
  bool broken = false;  // within a break and the spaces after it
  for (const char* in = text; *in; ++in) {
    const auto c = static_cast<unsigned char>(*in);
    if (c < ' ' || c == 0x7f) {
      if (!broken) {
        while (out > text && out[-1] == ' ') --out;
        *out++ = ' ';
      }
      broken = true;
    } else if (!(broken && c == ' ')) {
      *out++ = *in;
      broken = false;
    }
  }
  *out = '\0';
}

int OnError(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* m = static_cast<Memory*>(user);
  // Later errors are dropped, so the message names the first thing that failed and not what
  // followed from it. Longer texts are cut to fit the buffer.
  if (!m->message[0]) {
    std::vsnprintf(m->message, sizeof m->message, format, args);
    FoldToOneLine(m->message);
  }
  return 1;  // handled: nothing reaches libtiff's global handler
}

// Unknown tags and the like: the page is still read.
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffOwner = std::unique_ptr<TIFF, TiffCloser>;

// Null when libtiff cannot open the file, with any reason left in `m`. The handle keeps pointing
// at `m`, so `m` must outlive it: both callers declare it first, and it is destroyed last.
TiffOwner Open(Memory* m) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, m);
  TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, m);
  // Caps a single allocation inside libtiff, so that a huge size declared by a damaged file fails
  // instead of taking the memory.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kTiffMaxAllocBytes);
  TIFF* tif = TIFFClientOpenExt("TIFF", "r", m, ReadProc, WriteProc, SeekProc, CloseProc,
                                SizeProc, MapProc, UnmapProc, options);
  TIFFOpenOptionsFree(options);  // libtiff keeps its own copy
  return TiffOwner(tif);
}

std::string Reason(const Memory& m, const char* otherwise) {
  return m.message[0] ? std::string(m.message) : std::string(otherwise);
}

// Rec. 601 luminance, as libjpeg's grey output: weights in 1/65536.
inline unsigned char Luminance(unsigned r, unsigned g, unsigned b) {
  // The weights add up to 65536 and 32768 rounds to nearest, so equal channels come back
  // unchanged: 255, 255, 255 gives 255. Pure red gives 76.
  return static_cast<unsigned char>((19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
}

// How one decoded row of samples becomes grey.
struct RowLayout {
  int bits = 8;
  int samples = 1;
  bool rgb = false;
  bool whiteIsZero = false;
  bool palette = false;
  unsigned char paletteGrey[256] = {};
};

// Fills `layout` for RowToGrey. False is no error: it sends the page to ReadByBands.
bool RowReadable(TIFF* tif, RowLayout* layout) {
  uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  // Must come before ReadByRows asks for the scanline size, which depends on the colour mode.
  if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG &&
      TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
    photometric = PHOTOMETRIC_RGB;  // the codec turns it into RGB rows
  // With separate planes a scanline holds one sample of each pixel, not whole pixels; with a
  // single sample the two arrangements are the same.
  if (TIFFIsTiled(tif) || (planar != PLANARCONFIG_CONTIG && samples > 1) || samples < 1) return false;
  layout->bits = bits;
  layout->samples = samples;
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      layout->whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
      return bits == 1 || bits == 8 || bits == 16;
    case PHOTOMETRIC_RGB:
      layout->rgb = true;
      return samples >= 3 && (bits == 8 || bits == 16);
    case PHOTOMETRIC_PALETTE: {
      uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
      // Eight bits also means the colormap has 256 entries, which the loop below counts on.
      if (bits != 8 || !TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) return false;
      layout->palette = true;
      // Colormap entries are 16 bits wide, so the high byte is taken. Working out the greys here
      // leaves one lookup a pixel.
      for (int i = 0; i < 256; ++i) layout->paletteGrey[i] = Luminance(r[i] >> 8, g[i] >> 8, b[i] >> 8);
      return true;
    }
    default:
      return false;
  }
}

void RowToGrey(const RowLayout& l, const unsigned char* in, int width, unsigned char* out) {
  const auto* wide = reinterpret_cast<const uint16_t*>(in);  // libtiff swaps to our order
  // XOR with 255 inverts a grey value: 200 becomes 55 where white is zero.
  const unsigned char flip = l.whiteIsZero ? 255 : 0;
  if (l.bits == 1) {
    for (int x = 0; x < width; ++x)
      out[x] = static_cast<unsigned char>(((in[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) ^ flip);
  } else if (l.palette) {
    for (int x = 0; x < width; ++x) out[x] = l.paletteGrey[in[x * l.samples]];
  } else if (l.rgb && l.bits == 8) {
    for (int x = 0; x < width; ++x, in += l.samples) out[x] = Luminance(in[0], in[1], in[2]);
  } else if (l.rgb) {
    for (int x = 0; x < width; ++x, wide += l.samples)
      out[x] = Luminance(wide[0] >> 8, wide[1] >> 8, wide[2] >> 8);
  } else if (l.bits == 8) {
    for (int x = 0; x < width; ++x) out[x] = in[x * l.samples] ^ flip;
  } else {
    for (int x = 0; x < width; ++x) out[x] = static_cast<unsigned char>(wide[x * l.samples] >> 8) ^ flip;
  }
}

// Leptonica pads rows to whole 32-bit words: a width of 10 takes 3 words, so row 2 starts at byte
// 24.
unsigned char* Row(PIX* pix, int y) {
  return reinterpret_cast<unsigned char*>(pixGetData(pix) + static_cast<size_t>(y) * pixGetWpl(pix));
}

bool ReadByRows(TIFF* tif, const RowLayout& layout, PIX* pix, const Memory& m,
                std::string* error) {
  const int width = pixGetWidth(pix), height = pixGetHeight(pix);
  const tmsize_t size = TIFFScanlineSize(tif);
  // RowToGrey checks no bounds, so the line must hold a full row. Ten pixels need 2 bytes at 1
  // bit, or 60 as 16-bit RGB. The test also stops a zero size before the buffer is made.
  const int64_t needed = (static_cast<int64_t>(width) * layout.samples * layout.bits + 7) / 8;
  if (size < needed) {
    *error = "damaged TIFF (rows shorter than the page)";
    return false;
  }
  std::vector<unsigned char> line(static_cast<size_t>(size));
  for (int y = 0; y < height; ++y) {
    if (TIFFReadScanline(tif, line.data(), static_cast<uint32_t>(y), 0) < 0) {
      *error = "damaged TIFF (" + Reason(m, "a row cannot be decoded") + ")";
      return false;
    }
    RowToGrey(layout, line.data(), width, Row(pix, y));
  }
  return true;
}

bool ReadByBands(TIFF* tif, PIX* pix, const Memory& m, std::string* error) {
  char why[1024] = "";
  TIFFRGBAImage image;
  if (!TIFFRGBAImageOK(tif, why) || !TIFFRGBAImageBegin(&image, tif, 0, why)) {
    *error = std::string("unsupported TIFF (") + (why[0] ? why : Reason(m, "unknown layout").c_str()) + ")";
    return false;
  }
  // libtiff's default is bottom-left, which would deliver the rows upside down.
  image.req_orientation = ORIENTATION_TOPLEFT;
  const int width = pixGetWidth(pix), height = pixGetHeight(pix);
  // A band is a whole row of strips or tiles: one that began inside a
  // strip would decode that strip again from its start.
  uint32_t stripRows = 0;
  if (TIFFIsTiled(tif))
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &stripRows);
  else
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &stripRows);
  // The clamp turns 0 into 1, so the loop advances, and the "one strip for all" default into the
  // page height. At height 100 with 32-row strips, bands start at 0, 32, 64 and 96, the last with
  // 4 rows.
  const int bandRows = static_cast<int>(std::clamp<uint32_t>(stripRows, 1, height));
  const uint64_t decoded = TIFFIsTiled(tif) ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
  // Checks both buffers: the band at 4 bytes a pixel, and the strip or tile libtiff decodes for
  // itself. The product is 64-bit so that it cannot wrap first.
  if (static_cast<int64_t>(width) * bandRows * 4 > kTiffMaxBandBytes ||
      decoded > static_cast<uint64_t>(kTiffMaxBandBytes)) {
    TIFFRGBAImageEnd(&image);
    *error = "unsupported TIFF (strips or tiles too large for a layout read through RGBA)";
    return false;
  }
  std::vector<uint32_t> band(static_cast<size_t>(width) * bandRows);
  bool ok = true;
  for (int top = 0; ok && top < height; top += bandRows) {
    const int rows = std::min(bandRows, height - top);
    image.row_offset = top;
    image.col_offset = 0;
    if (!TIFFRGBAImageGet(&image, band.data(), width, rows)) {
      *error = "damaged TIFF (" + Reason(m, "a band cannot be decoded") + ")";
      ok = false;
      break;
    }
    for (int r = 0; r < rows; ++r) {
      const uint32_t* in = band.data() + static_cast<size_t>(r) * width;
      unsigned char* out = Row(pix, top + r);
      // Alpha is ignored. Grey pages arrive with equal channels, which Luminance leaves as they
      // are.
      for (int x = 0; x < width; ++x)
        out[x] = Luminance(TIFFGetR(in[x]), TIFFGetG(in[x]), TIFFGetB(in[x]));
    }
  }
  TIFFRGBAImageEnd(&image);
  return ok;
}

}  // namespace

// False only when the first directory is unreadable. Damage further on still returns true, with
// the pages before it listed and the reason in `*damage`.
bool ReadTiffPages(std::string_view bytes, int maxPages, std::vector<TiffPage>* pages,
                   std::string* damage, std::string* error) {
  Memory m{bytes.data(), bytes.size(), 0, ""};
  TiffOwner tif = Open(&m);
  if (!tif || m.message[0]) {
    *error = "damaged TIFF (" + Reason(m, "unreadable header") + ")";
    return false;
  }
  pages->clear();
  damage->clear();
  // Opening has already read the first directory, so each turn records the current one and then
  // moves on. The list may reach maxPages + 1 entries, which shows the caller that the limit was
  // passed: a 10-page file with a limit of 3 gives 4.
  for (;;) {
    uint32_t w = 0, h = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    pages->push_back(TiffPage{static_cast<int>(std::min<uint32_t>(w, INT32_MAX)),
                              static_cast<int>(std::min<uint32_t>(h, INT32_MAX)),
                              TIFFCurrentDirOffset(tif.get())});
    // A directory read with an error is as damaged as one not read.
    if (static_cast<int>(pages->size()) > maxPages || !TIFFReadDirectory(tif.get()) || m.message[0]) break;
  }
  // The directory that failed was not listed, hence the + 1: two good pages give "page 3: ...".
  if (m.message[0]) *damage = "page " + std::to_string(pages->size() + 1) + ": " + m.message;
  return true;
}

// Opens its own handle on each call, so pages can be decoded in any order. `page` must come from
// ReadTiffPages on the same bytes. `*grey` is set only on success.
bool DecodeTiffGrey(std::string_view bytes, const TiffPage& page, PixOwner* grey,
                    std::string* error) {
  Memory m{bytes.data(), bytes.size(), 0, ""};
  TiffOwner tif = Open(&m);
  if (!tif || !TIFFSetSubDirectory(tif.get(), page.directory)) {
    *error = "damaged TIFF (" + Reason(m, "unreadable directory") + ")";
    return false;
  }
  uint32_t w = 0, h = 0;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
  // The PIX is sized from `page` but the rows come from the file, so the two must agree.
  if (w != static_cast<uint32_t>(page.width) || h != static_cast<uint32_t>(page.height)) {
    *error = "the header changed";
    return false;
  }
  PixOwner pix(pixCreateNoInit(page.width, page.height, 8));
  if (!pix) {
    *error = "out of memory";
    return false;
  }
  RowLayout layout;
  const bool ok = RowReadable(tif.get(), &layout) ? ReadByRows(tif.get(), layout, pix.get(), m, error)
                                                  : ReadByBands(tif.get(), pix.get(), m, error);
  if (!ok) return false;
  pixEndianByteSwap(pix.get());  // rows were written in picture order
  float xres = 0, yres = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
  // A resolution in another unit, or out of range, is left unset and the page still succeeds. The
  // upper bound keeps the casts to int valid; 299.7 is stored as 300.
  if (unit == RESUNIT_INCH && TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &xres) &&
      TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &yres) && xres > 0 && xres < 1e5 && yres > 0 && yres < 1e5)
    pixSetResolution(pix.get(), static_cast<int>(xres + 0.5f), static_cast<int>(yres + 0.5f));
  *grey = std::move(pix);
  return true;
}

}  // namespace glyfrule
