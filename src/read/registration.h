// Registration: the map from a page's sheet dots to its scan's pixels,
// fitted to what the sheet model says the page must show.
#ifndef GLYFRULE_READ_REGISTRATION_H_
#define GLYFRULE_READ_REGISTRATION_H_

#include <string>
#include <vector>

#include "read/dot_frame.h"
#include "read/ink_image.h"
#include "read/sheet_model.h"

namespace glyfrule {

/// Pixels per dot a page must show to be registered: about 180 dpi, so a
/// 200-dpi scan a little shrunk still reads. Below, a hairline rule is
/// under 0.6 px and many of a row's copies' edges lie within one pixel of
/// each other.
inline constexpr double kLeastRegisteredPixelsPerDot = 0.6;

/// Where the grid stands on a scan before the job is known: enough to
/// find the label line, never enough to read a width.
struct GridSighting {
  double shear = 0;          ///< x drift of a rule per pixel down the page
  double midY = 0;           ///< pixel row about which the shear is taken
  /// Deskewed x, px, of image pixel (x, y) is x - shear * (y + 0.5 - midY).
  double leftX = 0;          ///< deskewed x of the leftmost rule found, px
  /// Pixel rows of the rules' ends, carried along the top line to the
  /// leftmost rule: the top most rules share, the bottoms' median.
  double topY = 0, bottomY = 0;
  double pixelsPerDotY = 0;  ///< from the rules' 2900-dot height, to a per cent
  /// Ink per deskewed pixel column between the rules' ends (0 paper, 1
  /// solid), taken where most bands agree, so text that darkens a column
  /// here and there hardly shows and a rule shows whole.
  std::vector<float> profile;
  /// Deskewed centres of the long dark columns found, px, left to right:
  /// the rules the sighting could see, with perhaps a stray line.
  std::vector<double> columns;
  /// A frame that takes x scale = y scale and x = 0 at the leftmost rule
  /// found: good to a few dots down the page, not along it.
  DotFrame Rough() const;
};

/// What, besides the page's own scales, says which ruler it shows. A
/// ruler of R + 1 units is the ruler of R stretched along x by 1/R, so
/// the page alone tells them apart only by its x scale against its y.
enum class RulerWitness {
  kPageOnly,   ///< nothing else: x and y may differ only by what paper feed adds within that
  kLabelLine,  ///< the page's label line names the model's point size and row length
};

/// The fitted map and how well the page agrees with it.
struct PageFit {
  DotFrame frame;            ///< sheet dots -> scan pixels
  double residualDots = 0;   ///< robust RMS of the rules' centres and ends off the fit
  int rulesMatched = 0;      ///< rules seen where the fit puts them, with about their printed ink
  int rulesExpected = 0;     ///< rules the page's printer drew (those past the logical page aside)
  double turnDegrees() const;
  double scaleX() const;     ///< pixels per dot along the sheet's x
  double scaleY() const;     ///< pixels per dot along the sheet's y
};

/// What the fine fit measured: every rule's centre, line by line, as
/// (pixel x, pixel y, the rule's centre in dots), and the rules' ends as
/// (pixel x, pixel y, their y in dots), those the fit kept and those it
/// did not. For whatever fits the page again by another map.
struct RuleSamples {
  std::vector<PlaneSample> centres, ends;
};

/// Finds the grid's rules on `img` (its paper levelled, as MakeInkImage
/// leaves it) without the job: the skew (a projection-profile sweep over
/// shears, where the rules, the page's longest lines, make the column
/// profile sharpest; of its few sharpest peaks the one under which most
/// rules stand, with the paper's own turn tried among them where its
/// edges were seen; then the rules' own slope), the rules' ends, the
/// vertical scale and the deskewed column profile. Takes a page turned by up to 4 degrees either way. Fails with
/// `*error` = "no ruler grid found" when no set of long dark columns
/// shares a top and a length.
bool SightGrid(const InkImage& img, GridSighting* sighting, std::string* error);

/// Fits `model` to `img`, starting from `sighting`. First the model's
/// pattern of rules (their x, their widths, the blank paper beyond the
/// ruler's ends) is laid on the sighting's column profile at every x
/// offset and x scale near the vertical scale, and the placing that
/// leaves the least ink unexplained wins; then one affine map is fitted
/// by robust least squares to every rule's centre, line by line, and to
/// the rules' ends. Missing rules (clipped, cut off, under a hair) lower
/// rulesMatched but do not break the fit. `witness` says how far x and
/// y may be stretched apart: a little with the page alone, as far as a
/// scanner stretches a page where the label line names the ruler. Fails
/// with `*error` saying what did not fit: a scan below 300 dpi ("scanned
/// at about N dpi; ..."), a ruler of other units ("the ruler's units are
/// N dots apart; -P=M prints K"), a page stretched further than a scan
/// does, a pattern no placing explains, or rules whose ends cannot be found.
/// `*samples`, when given, gets what the fine fit measured.
bool RegisterPage(const InkImage& img, const GridSighting& sighting, const SheetModel& model,
                  RulerWitness witness, PageFit* fit, std::string* error, RuleSamples* samples = nullptr);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_REGISTRATION_H_
