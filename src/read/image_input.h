// The page images a user names: opened and checked whole first, then
// decoded a page at a time, straight to 8-bit grey.
#ifndef GLYFRULE_READ_IMAGE_INPUT_H_
#define GLYFRULE_READ_IMAGE_INPUT_H_

#include <memory>
#include <string>
#include <vector>

#include "image/pix_owner.h"
#include "image/tiff_decode.h"

namespace glyfrule {

/// Largest image side and area accepted: a 1200-dpi scan of Legal paper
/// fits; anything bigger is refused before it is decoded.
inline constexpr int kMaxImageSide = 20000;
inline constexpr long long kMaxImagePixels = 200000000;
/// Most pages one TIFF may bring: a job prints at most 95.
inline constexpr int kMaxTiffPages = 200;
/// Largest file read at all, in bytes.
inline constexpr long long kMaxFileBytes = 1LL << 30;

/// One image file, read into memory and checked: its format, its page
/// count and every page's size, with no picture decoded yet.
///
/// Threads: an ImageFile does not change after OpenImageFile, and
/// DecodeGrey keeps all its decoder state to the call, so any number of
/// threads may decode pages of one file (the same page too) at once.
/// What is shared is the file's bytes, read-only.
class ImageFile {
 public:
  /// The name used in messages: the path, or "standard input".
  const std::string& name() const { return name_; }
  /// Pages in the file: a TIFF's directories, 1 for the other formats.
  int pageCount() const { return static_cast<int>(pages_.size()); }
  /// Pixels of page `index` (0 to pageCount() - 1), from its header.
  long long pagePixels(int index) const {
    return static_cast<long long>(pages_[index].width) * pages_[index].height;
  }
  /// Why the file holds no more pages than pageCount() where it seems to:
  /// one line naming the file and the page past the last that reads (a
  /// TIFF's damaged directory, a file cut short within its pages). Empty
  /// where the file reads to its end.
  const std::string& damage() const { return damage_; }

  /// Decodes page `index` (0 to pageCount() - 1) into `*grey`: 8 bpp, no
  /// colormap, one byte a pixel, made by the format's own library (libpng,
  /// libjpeg, libtiff; Leptonica for PNM). Fails with `*error` = one line
  /// naming the file (and the page of a TIFF of several) and the cause;
  /// the library's own words reach that line, never standard error.
  bool DecodeGrey(int index, PixOwner* grey, std::string* error) const;

 private:
  enum class Format { kPng, kJpeg, kTiff, kPnm };
  friend bool OpenImageBytes(const std::string&, std::string, ImageFile*, std::string*);

  std::string name_;
  std::shared_ptr<const std::string> bytes_;
  Format format_ = Format::kPng;
  std::vector<TiffPage> pages_;  ///< every page's size (and a TIFF's directory)
  std::string damage_;
};

/// Reads the PNG, TIFF, JPEG or PNM image in `path` ("-" for standard
/// input) into `*file` and checks it: the format from its first bytes, the
/// size of every page from its header (a TIFF's from each directory, none
/// decoded) against the limits above. The file's bytes stay in memory, so
/// a page costs its pixels and no more while it is decoded. Fails with
/// `*error` = one line that names the file and the fault. A TIFF whose
/// first pages read and a later directory does not opens with the pages
/// before it, and says so in file->damage().
bool OpenImageFile(const std::string& path, ImageFile* file, std::string* error);

/// The same for a file already in memory; `name` is used in messages.
bool OpenImageBytes(const std::string& name, std::string bytes, ImageFile* file,
                    std::string* error);

/// Every page of the image in `bytes`, decoded to grey and appended to
/// `*pages`: for the fuzz target and the benchmarks, which want them all.
/// Fails as OpenImageBytes and DecodeGrey do, and with the file's
/// damage() once the pages before it are appended.
bool DecodeImagePages(const std::string& name, const std::string& bytes,
                      std::vector<PixOwner>* pages, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_IMAGE_INPUT_H_
