// Opening the images a job is read from: each file's format and every
// page's size checked before any page is decoded, then one page at a
// time decoded to grey.
#include "read/image_input.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "files/whole_file.h"
#include "image/jpeg_decode.h"
#include "image/library_messages.h"
#include "image/png_decode.h"

namespace glyfrule {

namespace {

// PNG's layout: the signature, then chunks of a 4-byte length, a 4-byte
// type, the data and a 4-byte CRC.
constexpr std::size_t kPngSignatureBytes = 8;
constexpr std::size_t kPngChunkFraming = 12;
// Leptonica tells a format by the file's first 12 bytes.
constexpr std::size_t kFormatProbeBytes = 12;

// Runs on sizes the headers claim, before any pixels are decoded. Both limits are inclusive: 20000
// x 10000 is exactly 200000000 pixels and passes, while 20000 x 10001 fails on area though each
// side is allowed.
bool CheckSize(const std::string& name, int w, int h, std::string* error) {
  if (w <= 0 || h <= 0) {
    *error = name + ": the image header gives no size";
    return false;
  }
  if (w > kMaxImageSide || h > kMaxImageSide ||
      static_cast<long long>(w) * h > kMaxImagePixels) {
    *error = name + ": image too large (" + std::to_string(w) + " x " + std::to_string(h) +
             " pixels; the limit is " + std::to_string(kMaxImageSide) + " a side and " +
             std::to_string(kMaxImagePixels / 1000000) + " million in all)";
    return false;
  }
  return true;
}

// The caller must have four readable bytes at `p`. Each byte is widened before its shift, since a
// top byte of 0x80 or more shifted as a signed int would run into the sign bit.
uint32_t BigEndian32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// A chunk that runs past the end is a cut file; say so plainly rather
// than in libpng's words for whichever chunk it was decoding.
bool CheckPngChunks(const std::string& name, const std::string& bytes, std::string* error) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // The signature is stepped over without being compared: the format probe has already taken the
  // file for a PNG.
  std::size_t pos = kPngSignatureBytes;
  // Room for a whole framing means the length and type can be read, and keeps the subtraction
  // below from wrapping under zero.
  while (pos + kPngChunkFraming <= bytes.size()) {
    const uint32_t length = BigEndian32(data + pos);
    // Compared by subtraction, because adding a length from the file to `pos` could overflow a
    // 32-bit size_t. With 50 bytes and `pos` 33, 5 bytes are left for data, so a length of 6 stops
    // the walk.
    if (length > bytes.size() - pos - kPngChunkFraming) break;
    // Reached only once this chunk is known to fit. Bytes after IEND are not looked at, and a file
    // that ends without one fails below.
    if (std::memcmp(data + pos + 4, "IEND", 4) == 0) return true;
    // The length counts the data alone: a first chunk at 8 with 13 data bytes puts the next at 8 +
    // 12 + 13 = 33.
    pos += kPngChunkFraming + std::size_t(length);
  }
  *error = name + ": damaged or truncated PNG (a chunk runs past the end of the file)";
  return false;
}

// Leptonica gives TIFF a separate code for each compression; all of them take the one path through
// the directories.
bool IsTiff(l_int32 format) {
  return format == IFF_TIFF || format == IFF_TIFF_G3 || format == IFF_TIFF_G4 ||
         format == IFF_TIFF_PACKBITS || format == IFF_TIFF_RLE || format == IFF_TIFF_LZW ||
         format == IFF_TIFF_ZIP || format == IFF_TIFF_JPEG;
}

}  // namespace

// Everything is gathered in a local ImageFile and moved to `*file` at the end, so a failed open
// leaves the caller's object as it was.
bool OpenImageBytes(const std::string& name, std::string bytes, ImageFile* file,
                    std::string* error) {
  QuietImageLibraries();
  const auto* data = reinterpret_cast<const l_uint8*>(bytes.data());
  l_int32 format = IFF_UNKNOWN;
  // The probe is given no length, so the size test must come first. A shorter file ends up with
  // the "not a PNG, TIFF, JPEG or PNM image" message.
  if (bytes.size() < kFormatProbeBytes || findFileFormatBuffer(data, &format)) format = IFF_UNKNOWN;
  ImageFile out;
  out.name_ = name;
  std::string why;
  int w = 0, h = 0;
  if (IsTiff(format)) {
    out.format_ = ImageFile::Format::kTiff;
    std::string damage;
    if (!ReadTiffPages(bytes, kMaxTiffPages, &out.pages_, &damage, &why)) {
      *error = name + ": " + why;
      return false;
    }
    // Damage does not fail the open: the pages listed before it stay usable, and the caller has to
    // ask for damage().
    if (!damage.empty()) out.damage_ = name + ": damaged TIFF (" + damage + ")";
    if (out.pageCount() > kMaxTiffPages) {
      *error = name + ": more than " + std::to_string(kMaxTiffPages) + " pages";
      return false;
    }
    for (const TiffPage& page : out.pages_)
      if (!CheckSize(name, page.width, page.height, error)) return false;
  } else {
    bool read = false;
    if (format == IFF_PNG) {
      out.format_ = ImageFile::Format::kPng;
      if (!CheckPngChunks(name, bytes, error)) return false;
      read = ReadPngSize(bytes, &w, &h, &why);
      if (!read) why = "damaged PNG (" + why + ")";
    } else if (format == IFF_JFIF_JPEG) {
      out.format_ = ImageFile::Format::kJpeg;
      read = ReadJpegSize(bytes, &w, &h, &why);
      if (!read) why = "damaged JPEG (" + why + ")";
    } else if (format == IFF_PNM) {
      out.format_ = ImageFile::Format::kPnm;
      l_int32 fmt = 0, bps = 0, spp = 0, cmap = 0;
      read = pixReadHeaderMem(data, bytes.size(), &fmt, &w, &h, &bps, &spp, &cmap) == 0;
      if (!read) why = "unreadable PNM header";
    } else {
      *error = name + ": not a PNG, TIFF, JPEG or PNM image";
      return false;
    }
    if (!read) {
      *error = name + ": " + why;
      return false;
    }
    if (!CheckSize(name, w, h, error)) return false;
    // The last field matters to the TIFF decoder alone; DecodeGrey passes just the width and
    // height on for the other formats.
    out.pages_.push_back(TiffPage{w, h, 0});
  }
  // `data` points into `bytes`, so this move has to follow every header read. Copies of the
  // ImageFile then share one buffer.
  out.bytes_ = std::make_shared<const std::string>(std::move(bytes));
  *file = std::move(out);
  return true;
}

bool OpenImageFile(const std::string& path, ImageFile* file, std::string* error) {
  const std::string name = path == "-" ? "standard input" : path;
  std::string bytes;
  // The result is an errno value, with EFBIG worded here. That wording spells out 1 GiB, so it
  // must change along with kMaxFileBytes.
  if (const int err = ReadWholeFile(path, kMaxFileBytes, &bytes); err != 0) {
    *error = name + ": " + (err == EFBIG ? "file too large (over 1 GiB)" : std::strerror(err));
    return false;
  }
  return OpenImageBytes(name, std::move(bytes), file, error);
}

bool ImageFile::DecodeGrey(int index, PixOwner* grey, std::string* error) const {
  if (index < 0 || index >= pageCount()) {
    *error = name_ + ": no page " + std::to_string(index + 1);
    return false;
  }
  const TiffPage& page = pages_[index];
  std::string why;
  bool ok = false;
  switch (format_) {
    case Format::kPng:
      ok = DecodePngGrey(*bytes_, page.width, page.height, grey, &why);
      if (!ok) why = "damaged PNG (" + why + ")";
      break;
    case Format::kJpeg:
      ok = DecodeJpegGrey(*bytes_, page.width, page.height, grey, &why);
      if (!ok) why = "damaged JPEG (" + why + ")";
      break;
    case Format::kTiff:
      ok = DecodeTiffGrey(*bytes_, page, grey, &why);
      if (!ok && pageCount() > 1) why = "page " + std::to_string(index + 1) + ": " + why;
      break;
    case Format::kPnm: {
      // Leptonica is all there is for PNM; a grey PNM is one byte a pixel
      // already, a colour one passes through 32 bits once.
      PixOwner pix(pixReadMem(reinterpret_cast<const l_uint8*>(bytes_->data()), bytes_->size()));
      // An 8-bit picture with a colormap holds indexes rather than grey levels, so it is converted
      // too. The new picture is made before reset frees the old one; a failed conversion leaves
      // null, which the next test catches.
      if (pix && (pixGetDepth(pix.get()) != 8 || pixGetColormap(pix.get())))
        pix.reset(pixGetDepth(pix.get()) == 32 ? pixConvertRGBToLuminance(pix.get())
                                               : pixConvertTo8(pix.get(), 0));
      // The full decode must agree with the size checked at opening, so that pagePixels() holds
      // for the picture handed out.
      ok = pix && pixGetWidth(pix.get()) == page.width && pixGetHeight(pix.get()) == page.height;
      if (ok) *grey = std::move(pix);
      else why = "damaged PNM (cannot decode it)";
      break;
    }
  }
  if (!ok) *error = name_ + ": " + why;
  return ok;
}

bool DecodeImagePages(const std::string& name, const std::string& bytes,
                      std::vector<PixOwner>* pages, std::string* error) {
  ImageFile file;
  if (!OpenImageBytes(name, bytes, &file, error)) return false;
  for (int i = 0; i < file.pageCount(); ++i) {
    PixOwner grey;
    if (!file.DecodeGrey(i, &grey, error)) return false;
    pages->push_back(std::move(grey));
  }
  // Tested last, so a TIFF with three good pages before a bad directory appends all three and
  // still returns false.
  if (!file.damage().empty()) {
    *error = file.damage();
    return false;
  }
  return true;
}

}  // namespace glyfrule
