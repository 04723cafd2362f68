// Registration: the map from a page's sheet dots to its scan's pixels,
// fitted to what the sheet model says the page must show.
#ifndef GLYFRULE_READ_REGISTRATION_H_
#define GLYFRULE_READ_REGISTRATION_H_

#include <string>

#include "read/dot_frame.h"
#include "read/ink_image.h"
#include "read/sheet_model.h"

namespace glyfrule {

/// Where the grid stands on a scan before the job is known: enough to
/// find the label line, never enough to read a width.
struct GridSighting {
  double shear = 0;          ///< x drift of a rule per pixel down the page
  double midY = 0;           ///< pixel row about which the shear is taken
  double leftX = 0;          ///< deskewed x of the leftmost rule found, px
  double topY = 0, bottomY = 0;  ///< pixel rows of the rules' ends, rough
  double pixelsPerDotY = 0;  ///< from the rules' 2900-dot height
  /// A frame that takes x scale = y scale and x = 0 at the leftmost rule
  /// found: good to a few dots down the page, not along it.
  DotFrame Rough() const;
};

/// The fitted map and how well the page agrees with it.
struct PageFit {
  DotFrame frame;            ///< sheet dots -> scan pixels
  double residualDots = 0;   ///< robust RMS of the rules' centres and ends off the fit
  int rulesMatched = 0;      ///< rules of the model seen where the fit puts them
  int rulesExpected = 0;     ///< rules of the model the page should show
  double turnDegrees() const;
  double scaleX() const;     ///< pixels per dot along the sheet's x
  double scaleY() const;     ///< pixels per dot along the sheet's y
};

/// Finds the grid's rules on `img` without the job: the skew, the rules'
/// ends and the vertical scale. Fails with `*error` ("no ruler grid found")
/// when no set of long rules shares a top and a bottom.
bool SightGrid(const InkImage& img, GridSighting* sighting, std::string* error);

/// Fits `model` to `img`, starting from `sighting`: every rule matched to
/// its whole-number unit with its known width, the left edge and the
/// rules' ends; missing rules lower the evidence but do not break the fit.
/// Fails with `*error` saying what did not fit (too coarse a scan, a ruler
/// that is not this job's, no rules' ends).
bool RegisterPage(const InkImage& img, const GridSighting& sighting, const SheetModel& model,
                  PageFit* fit, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_REGISTRATION_H_
