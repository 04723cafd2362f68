// The page order: which image is which page of the job, from what each
// image's label line said and where the image stands among those given.
// Labels in, page order out; the images that must be read again as
// another page are named, not read, here.
#ifndef GLYFRULE_READ_PAGE_ORDER_H_
#define GLYFRULE_READ_PAGE_ORDER_H_

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "glyfrule/grid_metrics.h"
#include "glyfrule/job_settings.h"
#include "read/image_reader.h"
#include "read/sheet_model.h"

namespace glyfrule {

/// An image whose label names a page that another image's label names
/// too, and whose place among the other labels does not fit it: it may
/// be the one page its place leaves free.
struct Misread {
  int index;          ///< of the image, 0-based
  int page;           ///< its label names
  int before, after;  ///< the pages its place lies between
};

/// Which image holds each page, and what is left to settle.
struct PageOrder {
  std::map<int, int> holder;     ///< page number -> index of its image
  std::vector<Misread> misread;  ///< in page order, then image order
  /// Images (1-based) never placed, neither by a label nor by their place
  /// (the grid or the image itself unreadable, or a label misread): a
  /// page that is missing may be one of them. Unsorted.
  std::vector<int> unplaced;
};

/// The job most labels among `outcomes` name (one vote an image whose
/// label named a job); false, `*job` untouched, when no label was read.
/// Of jobs named as often, the first named stands.
bool MajorityJob(const std::vector<ImageOutcome>& outcomes, JobSettings* job);

/// Takes the page from every image of `*outcomes` whose label names a job
/// whose grid is not `job`'s (metrics `m`): it is not this job's page.
void DropOtherJobs(const JobSettings& job, const GridMetrics& m, std::vector<ImageOutcome>* outcomes);

/// The page order of `*outcomes`, each image read as the page its label
/// or its place named. Two labels that name one page are one page given
/// twice, or a label misread (a speck can make a 3 an 8 in both of its
/// reads alike). The page's image is the one that reads as it, or the
/// first of readings that agree; of readings that differ, the one whose
/// place among the other labels fits the page, and none where place
/// cannot tell them apart. An image whose place does not fit the page its
/// label names is listed as misread, to be read as the one page its place
/// leaves free, if there is one. Of two images of one page otherwise, the
/// one its label names stands, else the first. Every image that loses its
/// page here gets its reason (Unplaced). Cannot fail.
PageOrder OrderPages(std::vector<ImageOutcome>* outcomes);

/// The pages of `printed` that no image of `holder` holds, in page order,
/// of those between `before` and `after` (exclusive). Cannot fail.
std::vector<int> FreePages(const std::vector<PageRange>& printed, const std::map<int, int>& holder, int before = 0,
                           int after = std::numeric_limits<int>::max());

/// A word for the user where the images' pages are not in the order
/// given ("the images are not in page order; ..."); empty where they are.
std::string PageOrderNote(const std::vector<ImageOutcome>& outcomes);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_PAGE_ORDER_H_
