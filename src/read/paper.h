// The paper in a page image, found before its grid: where the sheet lies,
// and what around it is no part of the page (a scanner's bed seen past
// the paper with its lid open, a desk, a dark border).
#ifndef GLYFRULE_READ_PAPER_H_
#define GLYFRULE_READ_PAPER_H_

#include <array>

#include "image/pix_owner.h"

namespace glyfrule {

/// A point in image pixels, continuous: the centre of pixel i at i + 0.5.
struct PaperPoint {
  double x = 0, y = 0;
};

/// The paper's edges as they lie in the image, whatever way up the sheet
/// is: edge k runs from corner k to corner k + 1 (mod 4).
enum PaperEdge { kTopEdge = 0, kRightEdge = 1, kBottomEdge = 2, kLeftEdge = 3 };

/// Where the paper lies in one image.
struct PaperOutline {
  int width = 0, height = 0;  ///< pixels of the image it was found in
  /// Some edge of the paper was seen inside the frame, with a surround
  /// beyond it that is not paper. False: the page fills the frame (an
  /// ordinary flatbed scan), every edge is cut, the corners are the
  /// frame's own, and nothing is taken off the image.
  bool surround = false;
  /// Top-left, top-right, bottom-right, bottom-left, as the image shows
  /// them. A corner past the frame is where the edges meeting there,
  /// carried on along their lines, cross.
  std::array<PaperPoint, 4> corners{};
  /// Edge k was not seen: the frame cuts the paper there (or the paper
  /// runs past it), and the frame's border stands in for the edge.
  std::array<bool, 4> cut{true, true, true, true};
  /// Pixels inside a seen edge that are still taken as off the paper: its
  /// shadow and blur, and how far the edge may be off where it was found.
  double inset = 0;
  /// The paper's own grey level by its seen edges (before any levelling),
  /// what the off-paper pixels are painted (see BlankOffPaper); 255 where
  /// no edge was seen.
  int paperGrey = 255;

  /// Whether the point (x, y), image pixels, lies on the paper: inside
  /// the frame and at least `inset` inside every seen edge.
  bool OnPaper(double x, double y) const;
  /// The same for the centre of pixel (x, y).
  bool OnPaperPixel(int x, int y) const { return OnPaper(x + 0.5, y + 0.5); }
};

/// The outline of an image `width` by `height` pixels that the paper
/// fills: no surround, every edge cut, the frame's corners.
PaperOutline WholeFrame(int width, int height);

/// Finds the paper in `grey` (8 bpp, no colormap, as decoded; before the
/// light is levelled): the bright region whose edges are straight, sharp
/// steps down to a darker surround, on a reduced copy of the page. A
/// surround may be black, grey, coloured (as its grey) or textured, on
/// one to four sides, with the paper turned. A step the light makes (a
/// lamp dimming, a vignette) is gradual and is no edge. Where no edge is
/// seen, or the image is too small to reduce, the outline is WholeFrame's.
/// Cannot fail.
PaperOutline FindPaper(PIX* grey);

/// Paints every pixel of `grey` (8 bpp, no colormap) that is not on the
/// paper (OnPaperPixel false) at `paper.paperGrey`, so that no later stage
/// takes a rule, a row, a label or a light level from the surround.
/// Does nothing where `paper.surround` is false or `grey` is not the
/// outline's size. `grey` must be held by its caller alone (not a clone
/// another owner shares).
void BlankOffPaper(PIX* grey, const PaperOutline& paper);

/// The paper's turn as the reader's skew takes it: x drift per pixel down
/// of a line the paper holds upright, from its seen edges (the left and
/// right directly, the top and bottom turned a quarter), weighed by their
/// length. False, with `*shear` left alone, where no edge was seen.
bool PaperShear(const PaperOutline& paper, double* shear);

/// `paper`, found in an image, as it lies in that image turned
/// `quarterTurns` quarter turns clockwise (0 to 3; others as 0): corners
/// and edges renamed by where they lie after the turn. Cannot fail.
PaperOutline TurnPaperOutline(const PaperOutline& paper, int quarterTurns);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_PAPER_H_
