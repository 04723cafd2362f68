// Copies 8-bit pages between Leptonica's PIX and OpenCV's Mat, which keep
// their pixels in different byte orders within a word.
#include "read/pix_mat.h"

namespace glyfrule {

cv::Mat GreyToMat(PIX* grey) {
  if (!grey || pixGetDepth(grey) != 8 || pixGetColormap(grey)) return {};
  const int w = static_cast<int>(pixGetWidth(grey)), h = static_cast<int>(pixGetHeight(grey));
  const int wpl = pixGetWpl(grey);
  const l_uint32* data = pixGetData(grey);
  cv::Mat out(h, w, CV_8UC1);
  for (int y = 0; y < h; ++y) {
    const l_uint32* line = data + static_cast<size_t>(y) * wpl;
    uchar* row = out.ptr<uchar>(y);
    for (int x = 0; x < w; ++x) row[x] = static_cast<uchar>(GET_DATA_BYTE(line, x));
  }
  return out;
}

PixOwner MatToGrey(const cv::Mat& mat) {
  if (mat.empty() || mat.type() != CV_8UC1) return nullptr;
  PixOwner out(pixCreate(mat.cols, mat.rows, 8));
  if (!out) return nullptr;
  const int wpl = pixGetWpl(out.get());
  l_uint32* data = pixGetData(out.get());
  for (int y = 0; y < mat.rows; ++y) {
    l_uint32* line = data + static_cast<size_t>(y) * wpl;
    const uchar* row = mat.ptr<uchar>(y);
    for (int x = 0; x < mat.cols; ++x) SET_DATA_BYTE(line, x, row[x]);
  }
  return out;
}

}  // namespace glyfrule
