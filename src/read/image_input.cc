#include "read/image_input.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "files/whole_file.h"

namespace glyfrule {

namespace {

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

uint32_t BigEndian32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// libpng allocates a chunk's buffer by the length the chunk declares,
// before it reads the chunk: a tiny file that declares a 1.6 GB text chunk
// costs 1.6 GB. So every chunk must lie inside the file before decoding.
bool CheckPngChunks(const std::string& name, const std::string& bytes, std::string* error) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t pos = 8;  // behind the signature
  while (pos + 12 <= bytes.size()) {
    const uint32_t length = BigEndian32(data + pos);
    if (length > bytes.size() - pos - 12) break;
    if (std::memcmp(data + pos + 4, "IEND", 4) == 0) return true;
    pos += 12 + std::size_t(length);
  }
  *error = name + ": damaged or truncated PNG (a chunk runs past the end of the file)";
  return false;
}

}  // namespace

bool DecodeImagePages(const std::string& name, const std::string& bytes,
                      std::vector<PixOwner>* pages, std::string* error) {
  const auto* data = reinterpret_cast<const l_uint8*>(bytes.data());
  const size_t size = bytes.size();
  l_int32 format = IFF_UNKNOWN;
  if (size < 12 || findFileFormatBuffer(data, &format)) format = IFF_UNKNOWN;
  const bool tiff = format == IFF_TIFF || format == IFF_TIFF_G3 || format == IFF_TIFF_G4 ||
                    format == IFF_TIFF_PACKBITS || format == IFF_TIFF_RLE ||
                    format == IFF_TIFF_LZW || format == IFF_TIFF_ZIP || format == IFF_TIFF_JPEG;
  if (!tiff && format != IFF_PNG && format != IFF_JFIF_JPEG && format != IFF_PNM) {
    *error = name + ": not a PNG, TIFF, JPEG or PNM image";
    return false;
  }
  if (tiff) {
    // Every page's header is checked before that page is decoded.
    for (int n = 0;; ++n) {
      l_int32 w = 0, h = 0, bps = 0, spp = 0, res = 0, cmap = 0, fmt = 0;
      if (readHeaderMemTiff(data, size, n, &w, &h, &bps, &spp, &res, &cmap, &fmt)) {
        if (n > 0) return true;
        *error = name + ": unreadable TIFF header";
        return false;
      }
      if (!CheckSize(name, w, h, error)) return false;
      if (n >= kMaxTiffPages) {
        *error = name + ": more than " + std::to_string(kMaxTiffPages) + " pages";
        return false;
      }
      PixOwner pix(pixReadMemTiff(data, size, n));
      if (!pix) {
        *error = name + ": cannot decode page " + std::to_string(n + 1) + " (damaged or truncated?)";
        return false;
      }
      pages->push_back(std::move(pix));
    }
  }
  if (format == IFF_PNG && !CheckPngChunks(name, bytes, error)) return false;
  l_int32 fmt = 0, w = 0, h = 0, bps = 0, spp = 0, cmap = 0;
  if (pixReadHeaderMem(data, size, &fmt, &w, &h, &bps, &spp, &cmap)) {
    *error = name + ": unreadable image header";
    return false;
  }
  if (!CheckSize(name, w, h, error)) return false;
  PixOwner pix(pixReadMem(data, size));
  if (!pix) {
    *error = name + ": cannot decode the image (damaged or truncated?)";
    return false;
  }
  pages->push_back(std::move(pix));
  return true;
}

bool LoadImagePages(const std::string& path, std::vector<PixOwner>* pages, std::string* error) {
  const std::string name = path == "-" ? "standard input" : path;
  std::string bytes;
  if (const int err = ReadWholeFile(path, kMaxFileBytes, &bytes); err != 0) {
    *error = name + ": " + (err == EFBIG ? "file too large (over 1 GiB)" : std::strerror(err));
    return false;
  }
  return DecodeImagePages(name, bytes, pages, error);
}

}  // namespace glyfrule
