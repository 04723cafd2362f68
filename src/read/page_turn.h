// A page the scanner was fed upside down or sideways, turned back.
#ifndef GLYFRULE_READ_PAGE_TURN_H_
#define GLYFRULE_READ_PAGE_TURN_H_

#include <array>

#include "read/ink_image.h"

namespace glyfrule {

/// Quarter turns clockwise an image that cannot be read as it came is
/// tried at, in order: upside down first, the way a stack is most often
/// fed wrong, then sideways either way.
inline constexpr std::array<int, 3> kPageTurnsTried = {2, 1, 3};

/// `img` turned `quarterTurns` quarter turns clockwise (1 to 3), with the
/// same paper and ink levels (a turn moves pixels, it changes none).
/// Fails, leaving `*out` alone, when Leptonica cannot turn the page (out
/// of memory) or `quarterTurns` is none of 1 to 3.
bool TurnInkImage(const InkImage& img, int quarterTurns, InkImage* out);

}  // namespace glyfrule

#endif  // GLYFRULE_READ_PAGE_TURN_H_
