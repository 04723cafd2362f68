// Reading a whole job: which image is which page, of which job, and every
// page that can be read, on a pool of threads.
#ifndef GLYFRULE_READ_JOB_READER_H_
#define GLYFRULE_READ_JOB_READER_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "glyfrule/grid_metrics.h"
#include "glyfrule/job_settings.h"
#include "read/ink_image.h"
#include "read/label_line.h"
#include "read/sheet_reader.h"

namespace glyfrule {

/// Decodes image `index` (0-based, in the order given). Called from the
/// pool's threads, several at once for distinct indices. Fails with
/// `*error` = one line naming the file and the fault.
using PageDecoder =
    std::function<bool(int index, std::shared_ptr<const InkImage>* image, std::string* error)>;

/// Reads the label line of `image` through `rough`, a frame good to a few
/// dots down the page, into `*label`, as ReadPageLabel does (which is
/// one): true where every number was read with certainty, else false
/// with `*why` = what stood in the way. Called from the pool's threads,
/// several at once.
using LabelReader =
    std::function<bool(const InkImage& image, const DotFrame& rough, PageLabel* label, std::string* why)>;

/// How to read a job.
struct JobRequest {
  JobSettings settings;   ///< the job options given
  bool jobGiven = false;  ///< they name the grid (-P, -C or -N); else the labels must
  int imageCount = 0;
  int threads = 1;        ///< pages read at once
  PageDecoder decode;
  LabelReader label;      ///< empty: no label is read; the options name the job, pages come in order
  bool measureBoxes = false;  ///< each row's ink box too, for an AFM file (see ReadPage)
  /// Called on a pool thread once a page is read, while its image is still
  /// held (for its overlay), or once it failed to decode (`image` null);
  /// calls may come at once and in any order.
  std::function<void(const PageReading& page, const InkImage* image, const GridMetrics& metrics)> pageDone;
};

/// Pages of the job next to each other, none of them given: their
/// characters are not read, for one reason.
struct PagesNotGiven {
  int firstCode = 0, lastCode = 0;  ///< the characters of the first and the last of them
  std::string reason;               ///< "pages 2 to 5 (of 5) were not given", and what else may be
};

/// The job as read.
struct JobReading {
  JobSettings settings;     ///< the job the pages were read as
  GridMetrics metrics{};
  SheetReading sheet;       ///< pages in the order given; characters in code order
  std::vector<std::string> notes;  ///< what a user should know: order changed, pages assumed
  std::vector<PagesNotGiven> notGiven;  ///< in page order
  /// Why nothing could be read, when no page was usable: one line, the
  /// first page's reason ("page N: ...") or, for a lone image that cannot
  /// be decoded, its file's; or jobFailure.
  std::string failure;
  /// Where no page was usable for want of the job, not for a fault of its
  /// own: no options given and no label line read. Empty otherwise.
  std::string jobFailure;
};

/// Reads the job `request` describes. Each image is decoded, its grid
/// sighted and its label read; the label says which page of which job it
/// is (checked against the options where they were given; where a label
/// cannot be read, the image's place among those given says it). Then
/// each page is read against its model and its image freed, so memory
/// grows with threads, not pages. A page that cannot be used loses only
/// its own characters. Returns false (with out->failure) when no page at
/// all could be read.
bool ReadJob(const JobRequest& request, JobReading* out);

/// Reads every character of the job from `images`, taken as the job's
/// pages in the order given (the first image as page 1, and so on). A page
/// that cannot be read loses only its own characters, each listed with the
/// page's reason; the characters of pages not given are listed as such.
/// Returns false, with `*error` = the first page's reason ("page N: ..."),
/// only when no page at all could be read.
bool ReadSheet(const std::vector<const InkImage*>& images, const JobSettings& settings,
               SheetReading* out, std::string* error);

/// The job a label line names: its point size, and its row length where
/// that is not the one the point size gives by itself.
JobSettings JobFromLabel(const PageLabel& label, bool firstPageOnly);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_JOB_READER_H_
