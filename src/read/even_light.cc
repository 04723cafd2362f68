#include "read/even_light.h"

#include <algorithm>

namespace glyfrule {

namespace {

// Tunables of the levelling.
constexpr int kReducedWidth = 640;          // px across the reduced copy the closing runs on: a lamp's
                                            // light changes over inches, so a 300-dpi page reduces by
                                            // 4 (Leptonica takes 2 to 16), a 1200-dpi one by 16
constexpr double kClosingShare = 1.0 / 16;  // the square's side, as a share of the page's width: over
                                            // 50 dots at 300 dpi, wider than the heaviest stroke of
                                            // 72-point type and than any rule
constexpr int kPaperGrey = 255;             // the paper's level after: white, so that a page lit
                                            // evenly keeps its grey levels
constexpr int kEvenPaperGreys = 8;          // grey levels the paper may vary by over the page and be
                                            // left as it is: the ink table's dead zone above the ink
                                            // is a quarter of the contrast or more, and a page needs
                                            // 40 levels of it to be read, so the paper stays paper;
                                            // the full-size pass is spared on every such page

}  // namespace

PixOwner LevelPaper(PixOwner grey) {
  const int width = static_cast<int>(pixGetWidth(grey.get()));
  const int reduction = std::clamp(width / kReducedWidth, 2, 16);
  const int size = 2 * static_cast<int>(kClosingShare * width / reduction / 2) + 1;
  // pixBackgroundNormMorph in its three steps, so that a page whose
  // paper is even already is spared the pass over every pixel.
  PIX* found = nullptr;
  if (pixGetBackgroundGrayMapMorph(grey.get(), nullptr, reduction, size, &found) != 0 || !found)
    return grey;
  PixOwner paper(found);
  l_int32 lo = 0, hi = 0;
  if (pixGetRangeValues(paper.get(), 1, L_SELECT_MIN, &lo, &hi) != 0 || hi - lo <= kEvenPaperGreys)
    return grey;
  PixOwner inverse(pixGetInvBackgroundMap(paper.get(), kPaperGrey, 0, 0));
  PixOwner level(inverse ? pixApplyInvBackgroundGrayMap(grey.get(), inverse.get(), reduction, reduction)
                         : nullptr);
  return level ? std::move(level) : std::move(grey);
}

}  // namespace glyfrule
