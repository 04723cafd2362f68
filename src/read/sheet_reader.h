// Reading the widths off the scanned pages of one job, a page at a time.
// docs/method.md follows one row through every stage, file by file; this
// is its summary.
//
// The method, stage by stage (each a function with a small type between):
//   image         ImageOutcome  one image as a page: its grid sighted, its
//                               label read, brought flat or turned where it
//                               must be (image_reader)
//   model         SheetModel    what the page must show, from the layout code
//   registration  PageFit       the affine map from sheet dots to scan pixels,
//                               fitted to the model's rules and their ends
//   rows          RowProfile    each expected row's ink, column by column
//                               (one sample per dot), where the model puts it
//   row           PeriodReading the row's period: the character's width, read
//                               again in other bands where its own shows
//                               none (row_reader, period)
//   page order    PageOrder     which image is which page, from the labels
//                               (page_order)
//   job passes    CharacterReading the space, from its end mark
//                               (space_reading), and the whole-dot steps
//                               the job's rows together say (job_passes)
//   table         text, CSV, JSON
//
// Words used throughout:
//   flank    the blurred sides of a rule, where its ink fades into the paper
//   residue  what the rules leave in a column of a band without text, taken
//            off every row's profile
//   mask     the columns a rule and its flanks make invalid in a profile
//   comb     the pooled correlation of a row's copies at one trial period
//   bar      a row whose copies run together and show no spacing (the
//            underscore, leaning slashes), read from where it starts (at
//            half its level, not before x = 0) to where it ends
//
// Known limits: a bar that ends under a rule is read at the rule's near
// edge or not at all (its end is hidden); a bar is only bounded by how far
// its glyph may stop short of its advance or run past it (the row cannot
// show it), so at large sizes, few copies a row, its width is left open
// or not read, and a glyph past those bounds reads off by the excess over
// the row length; copies that
// overlap their neighbours by much of a glyph (connected scripts at large
// sizes) can read a dot off; rows of 4 copies, over rules 4 dots apart,
// are read in the rules' flanks where the clear columns cannot compare
// them, and can still read a dot off where the masks hide every edge
// that tells two spacings a dot apart.
#ifndef GLYFRULE_READ_SHEET_READER_H_
#define GLYFRULE_READ_SHEET_READER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "glyfrule/grid_metrics.h"
#include "glyfrule/job_settings.h"
#include "read/dot_frame.h"
#include "read/ink_box.h"
#include "read/flattening.h"
#include "read/ink_image.h"
#include "read/period.h"
#include "read/registration.h"
#include "read/row_reader.h"
#include "read/row_sampler.h"
#include "read/sheet_model.h"

namespace glyfrule {

/// One character's row, read or not.
struct CharacterReading {
  uint8_t code = 0;
  bool ok = false;          ///< the estimate stands (the width too, unless candidates are open)
  int widthDots = 0;        ///< the ruler reading, whole dots
  double estimate = 0;      ///< dots, from the row's own evidence
  double confidence = 0;    ///< 0..1
  double uncertainty = 0;   ///< dots, how far off the estimate may be
  std::vector<int> candidates;  ///< whole-dot widths left open (see PeriodReading)
  /// The least and the most the estimate can be, dots, where the row's
  /// evidence bounds it outright (see PeriodReading); both 0 where not.
  double least = 0, most = 0;

  /// The whole-dot width is given: read, and nothing left open.
  bool widthGiven() const { return ok && candidates.empty(); }
  std::string reason;       ///< why it was not read, when !ok
  int page = 0;             ///< 1-based index of its page image (0: no image held it)
  int rowY = 0;             ///< baseline, dots
  InkBox box;               ///< the glyph's ink, measured where its width was read
};

/// Takes `pr`'s reading of a row into `*c`: whether it stands, its reason,
/// its estimate and whole-dot width, its confidence, uncertainty and
/// candidates (not its bounds). Cannot fail.
void TakeReading(const PeriodReading& pr, CharacterReading* c);

/// What was found on one page image.
struct PageFinding {
  GridSighting sighting;
  PageFit fit;
  DotFrame frame;           ///< fit.frame, where the page was registered
  bool registered = false;  ///< frame holds a fit
  /// Where the image was a photo brought back flat first (flattening.applied),
  /// every frame above is of the flat page, not of the image as given.
  Flattening flattening;
};

/// The rows the space is read from (see ReadSpace), as a page holds them:
/// the space row shows only its end mark, which is found against the "!"
/// row's copies. At the largest sizes a page holds one row, so the two
/// may lie on different pages, read apart: the job reads the space once
/// every page is read, from the rows themselves.
struct SpaceRows {
  bool holdsMarkRow = false, holdsSpaceRow = false;
  /// The "!" row as every row is sampled, and read into the rules' flanks
  /// as the space row's mark is (spaceInFlanks): what fills the template
  /// where a rule hid the same columns of every copy.
  RowProfile markRow, markInFlanks;
  /// The space row, sampled clear of the rules' flanks and into them.
  RowProfile spaceRow, spaceInFlanks;
};

/// One page image read against its page of the job.
struct PageReading {
  int image = 0;                 ///< 1-based index of the image among those given
  int pageNumber = 0;            ///< the job's page it was read as (0: none)
  int rowLength = 0;             ///< copies per row of its job
  bool usable = false;           ///< its rows were read
  bool undecoded = false;        ///< the image itself could not be decoded (failure names its file)
  int quarterTurns = 0;          ///< quarter turns clockwise the image was read at (see ReadImage)
  std::string failure;           ///< why not, when !usable
  PageFinding finding;
  std::vector<CharacterReading> characters;  ///< the page's characters, in code order
  SpaceRows space;               ///< the rows the space is read from, where it holds them
};

/// The rows stage's frame of a registered page: what the rules leave in
/// each column where no text stands (the residue, per sample), and every
/// row slot's band, bounded by the faintest lines between the rows.
struct PageBands {
  RowProfile residue;
  std::vector<BandSpec> bands;  ///< slot k at index k - 1
  /// Each slot's band parted at the lines between the rows that are as
  /// faint as the faintest (to the scan's noise) and lie nearest the
  /// slot's own row: a row whose band takes in a neighbour's accents or
  /// descenders past a paper line is read again between these.
  std::vector<BandSpec> nearBands;
};

/// The bands of every row slot `metrics` lays out on `img`, registered by
/// `frame`. Cannot fail.
PageBands SamplePageBands(const InkImage& img, const DotFrame& frame, const GridMetrics& metrics);

/// Reads page `model.range` of the job from `img`, the image numbered
/// `image` (1-based, for messages). Never fails as a whole: a page that
/// cannot be registered, or whose rows do not match the model (another
/// page of the job, or another job), comes back !usable with its reason,
/// and every character of it not read with that reason.
/// `sighting`, when given, is the page's grid as SightGrid found it;
/// `witness` says whether the page's label line named the model's ruler.
/// `measureBoxes` says whether each row's ink box is measured too (see
/// MeasureInkBox): only an AFM file shows it, and it costs about a third
/// of the rows' own reading. `*samples`, when given, gets what the
/// registration measured (see RegisterPage).
PageReading ReadPage(const InkImage& img, int image, const SheetModel& model, const GridSighting* sighting,
                     RulerWitness witness, bool measureBoxes, RuleSamples* samples = nullptr);

/// Dots beyond the widest gap in a row's ink within which its end may lie
/// short of the logical page's right edge and the row still have been
/// cut off there: an end is found to about a dot, as a copy's
/// (kCopyEndSlack).
inline constexpr double kClipNearDots = kCopyEndSlack;

struct SheetReading {
  std::vector<CharacterReading> characters;  ///< every character the job prints, in code order
  std::vector<PageReading> pages;            ///< one per image, in the order given
  int unread() const;
  int usablePages() const;
};


}  // namespace glyfrule

#endif  // GLYFRULE_READ_SHEET_READER_H_
