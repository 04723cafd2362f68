// The pages of the images a user names, in the order given, and their
// decoding under a bound on the pixels held at once.
#ifndef GLYFRULE_READ_PAGE_SOURCES_H_
#define GLYFRULE_READ_PAGE_SOURCES_H_

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "read/image_input.h"
#include "read/ink_image.h"

namespace glyfrule {

/// Pixels of grey pages in flight at once, whatever the threads: a page
/// costs about a byte a pixel, so this bounds the pages' memory to the
/// largest page accepted (kMaxImagePixels), or to as many pages as fit.
inline constexpr long long kPixelsInFlight = kMaxImagePixels;

/// The pixels the threads may decode at once: a page waits for room, and
/// gives it back when its image is freed. A page larger than the whole
/// budget waits until it can run alone.
class PixelBudget {
 public:
  /// A budget of `pixels` (above 0) pixels, all free.
  explicit PixelBudget(long long pixels) : free_(pixels), total_(pixels) {}
  /// Waits until `pixels` are free (the whole budget, when `pixels` is
  /// more), then holds them. Cannot fail; waits for ever when the caller's
  /// own thread holds what it waits for.
  void Take(long long pixels);
  /// Gives back what Take(pixels) held and wakes those that wait.
  void Give(long long pixels);
  /// The pixels held now, at most the whole budget.
  long long held() const {
    std::lock_guard<std::mutex> hold(lock_);
    return total_ - free_;
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable room_;
  long long free_, total_;
};

/// One page of the images given: its file and its place in that file.
struct PageSource {
  std::string path;  ///< as given; "-" for standard input
  int page = 0;      ///< 0-based within the file
  /// The file, kept open where it cannot be opened again cheaply (standard
  /// input, a TIFF of several pages); empty: DecodePageSource opens it.
  std::shared_ptr<const ImageFile> open;
  /// Why the page cannot be read, known once its file was opened: one
  /// line naming the file. Empty for a page to decode.
  std::string failure;
};

/// Opens and checks every file of `paths` in turn (OpenImageFile), and
/// appends to `*sources` one PageSource for each of its pages, files in
/// the order given and each file's pages in its own order. A file of one
/// page is let go again, so memory holds the open files of several pages
/// only. Cannot fail: a file that cannot be used (not there, no image, too
/// large) is one page with its failure, and a file whose later pages are
/// damaged gives the pages before them and one page with the damage
/// (ImageFile::damage), so that the pages after it keep their places
/// among those given and every other page is still read.
void OpenPageSources(const std::vector<std::string>& paths, std::vector<PageSource>* sources);

/// Decodes `source` into `*out` as an InkImage, opening its file again
/// where it was let go, once `*budget` has room for its pixels (Take); the
/// room comes back when the last owner of `*out` lets the image go, or at
/// once on failure, so `*budget` must outlive the image. Fails with
/// `*error` = one line naming the file (and the page of a file of
/// several): source.failure where it has one, or the file cannot be
/// opened again or no longer holds the page, the page does not decode,
/// or holds no contrast.
bool DecodePageSource(const PageSource& source, PixelBudget* budget,
                      std::shared_ptr<const InkImage>* out, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_PAGE_SOURCES_H_
