// A scanned page as grey levels, with the paper and ink levels found in it.
#ifndef GLYFRULE_READ_INK_IMAGE_H_
#define GLYFRULE_READ_INK_IMAGE_H_

#include <array>
#include <string>

#include "read/pix_owner.h"

namespace glyfrule {

/// One page in 8-bit grey with a table from grey level to ink: 0 on the
/// paper (its noise included), 1 on solid ink, linear in between.
struct InkImage {
  PixOwner grey;              ///< 8 bpp, no colormap
  int width = 0;
  int height = 0;
  int threshold = 128;        ///< grey levels below it are ink
  std::array<float, 256> ink{};  ///< grey level -> ink amount

  /// Ink at pixel (x, y); 0 outside the image.
  float At(int x, int y) const;
  /// Ink at a continuous position (pixel centres at i + 0.5), bilinear.
  /// `*inside` becomes false when the position lies off the image.
  float Sample(double x, double y, bool* inside) const;

 private:
  friend bool MakeInkImage(PIX*, InkImage*, std::string*);
  const l_uint32* data_ = nullptr;
  int wpl_ = 0;
};

/// Converts `pix` (any depth, grey or colour) to an InkImage, finding the
/// paper and ink levels from its histogram. Fails with `*error` set when
/// the page holds no contrast to speak of (blank or solid).
bool MakeInkImage(PIX* pix, InkImage* out, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_INK_IMAGE_H_
