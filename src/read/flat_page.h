// A page photographed at a slant, through a lens, brought back flat: the
// image resampled so that the sheet's dots lie on it as a scan's do, by
// an affine map, and the reader's other stages read it as a scan.
#ifndef GLYFRULE_READ_FLAT_PAGE_H_
#define GLYFRULE_READ_FLAT_PAGE_H_

#include <string>
#include <vector>

#include "read/dot_frame.h"
#include "read/flattening.h"
#include "read/ink_image.h"
#include "read/lens_fit.h"
#include "read/registration.h"

namespace glyfrule {

/// The view of a page's grid in `photo`, without the job: every rule
/// followed down the image (FollowRules), then a homography with a radial
/// lens term (FitLensView) fitted to all of them at once: each rule's
/// centre along its length to a line of the sheet, their ends to the
/// grid's top and bottom. The sheet's x is taken at the same scale as
/// its y (the rules' 2900 dots), which a slant of a few degrees keeps to
/// a part in a thousand. `*info` says how well it fitted. False, with
/// `*why`, where too few rules are seen or they fit no view.
bool FitPageView(const InkImage& photo, LensView* view, Flattening* info, std::string* why);

/// `*view`, which FitPageView fitted to `photo`, taken on where the flat
/// page made through it still shows its grid bowed or converging: the
/// job-free view fitted again on that flat page (with `evenRules`, the
/// rules' sheet x put on one even spacing, less what their widths move
/// their centres, and the rules off it left out), and the two made one
/// view of the photo (over the grid only), for as long as each pass
/// leaves the flat page flatter (kFlattenPasses at most). `*info`
/// describes the view it ends on. False, both unchanged, where the flat
/// page is flat already or no pass leaves it flatter.
bool FlattenFurther(const InkImage& photo, bool evenRules, LensView* view, Flattening* info);

/// `*view` fitted again to what the registration of the flat page made
/// through it (`info->pixelsPerDot`, as FlattenPage made it) measured:
/// every rule's centre, line by line, and their ends (`samples`), taken
/// back to the photo through `*view` and to the sheet's dots by that
/// page's affine fit `flatFrame`. The sheet's dots, not the job-free
/// view's, are then the view's own, and the rules hidden from the job-free
/// view by big type count where they show between its rows. Updates
/// `info`'s k1, residual and departure. False, `*view` unchanged, where
/// too few were measured or they fit no view.
bool RefinePageView(const DotFrame& flatFrame, const RuleSamples& samples, LensView* view, Flattening* info);

/// Whether the page is best read as it is: the view's largest departure
/// from the best affine map over the grid (`info.bowDots`) is under
/// kFlatEnoughDots beyond what the view's own residual leaves uncertain
/// (a coarse or blurred scan's job-free view strays by its residual, and
/// is flat all the same).
bool FlatEnough(const Flattening& info);

/// `photo` resampled once through `view` into a flat page of the whole
/// sheet at `info->pixelsPerDot` (the photo's own scale, at least one
/// pixel a dot), made an InkImage. False, with `*why`, where the page
/// cannot be made (out of memory, no contrast).
bool FlattenPage(const InkImage& photo, const LensView& view, Flattening* info, InkImage* flat, std::string* why);

/// Dots an affine map may depart from a page's view over its grid and
/// still read it: a row's period is off by the share its scale is, and
/// this over a half-width of 1200 dots leaves a 100-dot width 0.004 off.
inline constexpr double kFlatEnoughDots = 0.05;

}  // namespace glyfrule

#endif  // GLYFRULE_READ_FLAT_PAGE_H_
