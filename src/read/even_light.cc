// Levels a page's paper before any stage looks for ink: the paper's light
// found by a grey closing wider than any mark, and each pixel scaled by it.
#include "read/even_light.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "read/pix_mat.h"

namespace glyfrule {

namespace {

// Tunables of the levelling.
constexpr int kReducedWidth = 640;          // px across the reduced copy the closing runs on: a lamp's
                                            // light changes over inches, so a 300-dpi page reduces by
                                            // 4 (Leptonica takes 2 to 16), a 1200-dpi one by 16
constexpr double kClosingShare = 1.0 / 16;  // the square's side, as a share of the page's width: some
                                            // 150 dots on a Letter page, wider than the heaviest stroke
                                            // of 72-point type and than any rule
constexpr int kPaperGrey = 255;             // the paper's level after: white, so that a page lit
                                            // evenly keeps its grey levels
constexpr int kEvenPaperGreys = 8;          // grey levels the paper may vary by over the page and be
                                            // left as it is: the ink table's dead zone above the ink
                                            // is a quarter of the contrast or more, and a page needs
                                            // 40 levels of it to be read, so the paper stays paper;
                                            // the full-size pass is spared on every such page
constexpr int kStripBytes = 512 << 10;      // a strip levelled at a time, in place, holds about this
                                            // much of the page: what levelling adds to a page's memory
                                            // is a strip's copy, never the page's; and under malloc's
                                            // threshold for mapping a block (main.cc's, 1 MiB), each
                                            // strip's copy reuses the last one's memory instead of
                                            // being mapped and zeroed afresh, at any resolution

/// The paper's light over `grey`, as Leptonica's
/// pixGetBackgroundGrayMapMorph finds it without a mask, step by step and
/// in its order: the page sampled down by `reduction`, closed in grey by
/// a square `size` wide (odd), a tile added along the right and bottom
/// edges for the page's last part-tiles, and the map's holes filled;
/// null where a step fails. The closing is OpenCV's, vectorised: it gives
/// pixCloseGray's map to the grey level (the square centred, what lies
/// off the map ignored by the dilation and the erosion alike) at a tenth
/// of its cost, which was a twentieth of a 300-dpi page's reading.
PixOwner PaperLight(PIX* grey, int reduction, int size) {
  // The scale rounded as Leptonica rounds it, so the same pixels are sampled.
  const l_float32 scale = static_cast<l_float32>(1. / static_cast<l_float32>(reduction));
  PixOwner reduced(pixScaleBySampling(grey, scale, scale));
  cv::Mat map = GreyToMat(reduced.get());
  if (map.empty()) return nullptr;
  cv::morphologyEx(map, map, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(size, size)));
  PixOwner closed = MatToGrey(map);
  if (!closed) return nullptr;
  PixOwner light(pixExtendByReplication(closed.get(), 1, 1));
  const int tilesAcross = static_cast<int>(pixGetWidth(grey)) / reduction;
  const int tilesDown = static_cast<int>(pixGetHeight(grey)) / reduction;
  if (!light || pixFillMapHoles(light.get(), tilesAcross, tilesDown, L_FILL_BLACK) != 0) return nullptr;
  pixCopyResolution(light.get(), grey);
  return light;
}

}  // namespace

PixOwner LevelPaper(PixOwner grey) {
  const int width = static_cast<int>(pixGetWidth(grey.get()));
  const int reduction = std::clamp(width / kReducedWidth, 2, 16);
  const int size = 2 * static_cast<int>(kClosingShare * width / reduction / 2) + 1;
  // pixBackgroundNormMorph in its three steps, so that a page whose
  // paper is even already is spared the pass over every pixel, and the
  // others are levelled in place.
  PixOwner paper = PaperLight(grey.get(), reduction, size);
  if (!paper) return grey;
  l_int32 lo = 0, hi = 0;
  if (pixGetRangeValues(paper.get(), 1, L_SELECT_MIN, &lo, &hi) != 0 || hi - lo <= kEvenPaperGreys)
    return grey;
  PixOwner inverse(pixGetInvBackgroundMap(paper.get(), kPaperGrey, 0, 0));
  if (!inverse) return grey;
  // A page someone else holds too (a clone) is theirs to keep as it was.
  if (pixGetRefcount(grey.get()) > 1) {
    PixOwner own(pixCopy(nullptr, grey.get()));
    if (!own) return grey;
    grey = std::move(own);
  }
  // Strip by strip, each a whole number of the map's tiles high, so that
  // every pixel meets the tile it would meet on the page levelled whole.
  // Out of memory part way, the strips done stay levelled and the rest
  // as scanned: a page lit unevenly either way, never a broken one.
  const int height = static_cast<int>(pixGetHeight(grey.get()));
  const int mapWidth = static_cast<int>(pixGetWidth(inverse.get()));
  const int strip = std::max(1, kStripBytes / std::max(1, width) / reduction) * reduction;
  for (int y = 0; y < height; y += strip) {
    const int rows = std::min(strip, height - y);
    BOX* part = boxCreate(0, y, width, rows);
    BOX* tiles = boxCreate(0, y / reduction, mapWidth, (rows + reduction - 1) / reduction);
    PixOwner scanned(pixClipRectangle(grey.get(), part, nullptr));
    PixOwner map(pixClipRectangle(inverse.get(), tiles, nullptr));
    boxDestroy(&part);
    boxDestroy(&tiles);
    PixOwner level(scanned && map ? pixApplyInvBackgroundGrayMap(scanned.get(), map.get(), reduction, reduction)
                                  : nullptr);
    if (!level) break;
    pixRasterop(grey.get(), 0, y, width, rows, PIX_SRC, level.get(), 0, 0);
  }
  return grey;
}

}  // namespace glyfrule
