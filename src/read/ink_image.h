// A scanned page as grey levels, with the paper and ink levels found in it.
#ifndef GLYFRULE_READ_INK_IMAGE_H_
#define GLYFRULE_READ_INK_IMAGE_H_

#include <array>
#include <cmath>
#include <string>

#include "image/pix_owner.h"
#include "read/paper.h"

namespace glyfrule {

/// One page in 8-bit grey with a table from grey level to ink: 0 on the
/// paper (its noise included), 1 on solid ink, linear in between.
struct InkImage {
  PixOwner grey;              ///< 8 bpp, no colormap
  int width = 0;
  int height = 0;
  int threshold = 128;        ///< grey levels below it are ink
  /// The page holds two grey levels alone (a 1-bit scan: fax or line-art
  /// mode), so every edge of ink lies on a pixel's edge.
  bool bilevel = false;
  std::array<float, 256> ink{};  ///< grey level -> ink amount, as MakeInkImage made it
  /// Where the paper lies in the image (see FindPaper); the pixels off it
  /// were painted paper before the levels were found.
  PaperOutline paper;
  /// Pixels of the captured image per pixel of this one: 1 for an image as
  /// it was scanned, less for one resampled up from a coarser capture (a
  /// photo brought flat), whose pixels hold no more detail than the
  /// capture's. Edges are placed, and a resolution is judged, by it.
  double capturedPixelsPerPixel = 1;

  /// Ink at pixel (x, y); 0 outside the image.
  float At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0.f;
    return ink[GET_DATA_BYTE(Line(y), x)];
  }
  /// Ink along pixel row y, x in [0, width).
  float AtInRow(const l_uint32* line, int x) const { return ink[GET_DATA_BYTE(line, x)]; }
  const l_uint32* Line(int y) const { return data_ + static_cast<size_t>(y) * wpl_; }

  /// Ink at a continuous position (pixel centres at i + 0.5), bilinear.
  /// `*inside` becomes false when the position lies off the image.
  float Sample(double x, double y, bool* inside) const {
    const double fx = x - 0.5, fy = y - 0.5;
    // Both neighbours on the image (and not a number off it): truncation
    // is floor from here on, and much cheaper, once per sample.
    if (!(fx >= 0 && fy >= 0 && fx < width - 1 && fy < height - 1)) {
      *inside = false;
      return 0.f;
    }
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = static_cast<float>(fx - x0), ty = static_cast<float>(fy - y0);
    const l_uint32* l0 = Line(y0);
    const l_uint32* l1 = l0 + wpl_;
    const float a = ink[GET_DATA_BYTE(l0, x0)], b = ink[GET_DATA_BYTE(l0, x0 + 1)];
    const float c = ink[GET_DATA_BYTE(l1, x0)], d = ink[GET_DATA_BYTE(l1, x0 + 1)];
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
  }

  /// The ink of pixels [from, to) of row y into out[0, to - from), a
  /// whole word of four pixels at a time, and a run of paper (kPaperRunWords
  /// words, every level at or above paperFrom) as zeros without looking
  /// each pixel up. 0 <= from <= to <= width and 0 <= y < height; cannot
  /// fail.
  void RowInk(int y, int from, int to, float* out) const;

  /// The lowest grey level from which every level's ink is +0: the paper,
  /// its noise included (256 where the table has no such level).
  int paperFrom() const { return paperFrom_; }

  /// Sample at `count` positions along a line: the first at (x, y), each
  /// next one (dx, dy) on, the steps added one by one. `out[i]` becomes
  /// Sample's value where `keep[i]` is set; a position off the image
  /// clears `keep[i]` and leaves `out[i]` as it was. Cannot fail.
  void SampleAlong(double x, double y, double dx, double dy, int count, unsigned char* keep,
                   float* out) const;

 private:
  friend bool MakeInkImage(PixOwner, InkImage*, std::string*);
  const l_uint32* data_ = nullptr;
  int wpl_ = 0;
  int paperFrom_ = 256;
};

/// Words of four pixels that RowInk and SampleAlong test for paper
/// together: one test of 16 pixels' bytes, where most of a page is paper
/// and a line of the smallest type is some 20 pixels at 300 dpi.
constexpr int kPaperRunWords = 4;

/// Grey levels a printed sheet's ink stands below its paper by, at the
/// least: a hairline blurred over three pixels at 300 dpi does. A page
/// with less between its ink and paper levels holds no sheet
/// (MakeInkImage), and a rule with less above the paper beyond it shows
/// no end (registration).
inline constexpr int kMinInkContrast = 40;

/// Makes an InkImage of the 8-bit grey page `grey` (as ImageFile::DecodeGrey
/// gives it): the paper found first (FindPaper) and whatever surrounds it
/// painted paper (BlankOffPaper), so that a dark bed or a desk neither
/// drags the light field nor shows a rule; then its paper levelled
/// (LevelPaper: the levelled page takes its place, so a page is held
/// once), finding the paper and ink levels from its histogram. Fails with `*error` set when `grey` is not
/// 8 bpp without a colormap, or when the page holds no contrast to speak
/// of (blank or solid).
bool MakeInkImage(PixOwner grey, InkImage* out, std::string* error);

/// The same for `pix` of any depth, grey or colour, converted to grey
/// first (a clone, not a copy, when it is 8-bit grey already).
bool MakeInkImage(PIX* pix, InkImage* out, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_INK_IMAGE_H_
