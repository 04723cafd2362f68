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

}  // namespace

PixOwner LevelPaper(PixOwner grey) {
  const int width = static_cast<int>(pixGetWidth(grey.get()));
  const int reduction = std::clamp(width / kReducedWidth, 2, 16);
  const int size = 2 * static_cast<int>(kClosingShare * width / reduction / 2) + 1;
  PixOwner level(pixBackgroundNormMorph(grey.get(), nullptr, reduction, size, kPaperGrey));
  return level ? std::move(level) : std::move(grey);
}

}  // namespace glyfrule
