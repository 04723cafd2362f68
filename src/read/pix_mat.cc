// Copies 8-bit pages between Leptonica's PIX and OpenCV's Mat, which keep
// their pixels in different byte orders within a word.
#include "read/pix_mat.h"

namespace glyfrule {

cv::Mat GreyToMat(PIX* grey) {
  if (!grey || pixGetDepth(grey) != 8 || pixGetColormap(grey)) return {};
  // Each word's bytes swapped into memory order (Leptonica's own swap; a
  // clone on a big-endian machine), the rows are OpenCV's as they lie.
  PixOwner bytes(pixEndianByteSwapNew(grey));
  if (!bytes) return {};
  const cv::Mat rows(static_cast<int>(pixGetHeight(grey)), static_cast<int>(pixGetWidth(grey)), CV_8UC1,
                     pixGetData(bytes.get()), static_cast<size_t>(pixGetWpl(bytes.get())) * 4);
  return rows.clone();
}

PixOwner MatToGrey(const cv::Mat& mat) {
  if (mat.empty() || mat.type() != CV_8UC1) return nullptr;
  PixOwner out(pixCreate(mat.cols, mat.rows, 8));
  if (!out) return nullptr;
  // The rows in memory order into the page's own words (a header over
  // them, so copyTo fills them in place), then swapped into Leptonica's:
  // the zeros past a row's end stay its padding.
  cv::Mat rows(mat.rows, mat.cols, CV_8UC1, pixGetData(out.get()), static_cast<size_t>(pixGetWpl(out.get())) * 4);
  mat.copyTo(rows);
  pixEndianByteSwap(out.get());
  return out;
}

}  // namespace glyfrule
