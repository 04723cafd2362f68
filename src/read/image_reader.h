// One image read as a page of the job: decoded, its grid sighted and its
// label read, then read as it came, brought flat where it is a photo, and
// turned where it lies upside down or sideways.
#ifndef GLYFRULE_READ_IMAGE_READER_H_
#define GLYFRULE_READ_IMAGE_READER_H_

#include <string>

#include "glyfrule/job_settings.h"
#include "read/job_reader.h"
#include "read/sheet_reader.h"

namespace glyfrule {

/// What became of one image.
struct ImageOutcome {
  PageReading reading;     ///< reading.pageNumber 0 until it is known
  bool labelled = false;   ///< its page number comes from its label line
  bool deferred = false;   ///< its job was unknown when it was first looked at
  bool haveJob = false;    ///< labelJob holds the job its label names
  JobSettings labelJob;
};

/// The reading of image `image` (1-based) before its page is known, or
/// when it cannot be: no page, and `why`. Cannot fail.
PageReading Unplaced(int image, const std::string& why);

/// The job `grid` names, with what the options given (`given`) say of the
/// rest (label, typeface, stroke, style), which no grid shows. Cannot fail.
JobSettings WithGivenStyle(const JobSettings& grid, const JobSettings& given);

/// Reads image `index` (0-based) of `q` into `*o` as page `pageNumber` of
/// `job` (null: the label says which job; page 0: the label or the
/// image's place says which page), holding the image only while it reads
/// it. A page fed into the scanner upside down or sideways reads as no
/// sheet at all: where the image as it came cannot be read, it is read
/// turned by a half and by a quarter either way, and the first turn that
/// reads with its label line stands, else the first that reads at all;
/// where none does, the image's own reason does. An image whose label
/// line was read as it came lies the right way up; one that reads as it
/// came without its label line is read turned too, and a turn stands
/// over it only where its label line reads. A photo is brought flat and
/// read again where that fits it more closely (see the .cc). Calls
/// q.pageDone once the page is read (or failed to decode), unless its job
/// is left to be known (o->deferred). Never throws: any exception (out of
/// memory, above all) becomes the image's own failure, since one page
/// must not end the job. Safe from several threads for distinct images.
void ReadImageSafely(const JobRequest& q, int index, const JobSettings* job, int pageNumber, ImageOutcome* o);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_IMAGE_READER_H_
