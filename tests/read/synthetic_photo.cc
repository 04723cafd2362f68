#include "read/synthetic_photo.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "read/pix_mat.h"

namespace glyfrule::test {

namespace {

constexpr int kMapStep = 8;             // px of the frame between points the lens is solved at exactly
constexpr double kPaperLevel = 236;     // grey of the lit paper at the frame's centre: a phone exposes
                                        // for the bright page, a little short of white
constexpr double kInkLevel = 28;        // grey of the toner in the photo
constexpr int kPhotoDpi = 72;           // what a phone writes into its files

/// A desk: a colour of its own, a wood-like grain across the frame and
/// the noise of its surface.
cv::Mat Desk(int w, int h, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  const cv::Vec3d base(40 + 80 * u(rng), 40 + 70 * u(rng), 30 + 60 * u(rng));  // B, G, R
  const double grain = 4 + 20 * u(rng), period = 8 + 30 * u(rng), slope = u(rng) - 0.5;
  cv::Mat small(h / 8 + 1, w / 8 + 1, CV_32FC3);
  std::normal_distribution<double> n(0, 6);
  for (int y = 0; y < small.rows; ++y)
    for (int x = 0; x < small.cols; ++x) {
      const double g = grain * std::sin((x + slope * y) * 2 * M_PI / period + 0.3 * std::sin(y * 0.05));
      const double v = g + n(rng);
      small.at<cv::Vec3f>(y, x) = cv::Vec3f(float(base[0] + v), float(base[1] + v), float(base[2] + v));
    }
  cv::Mat desk;
  cv::resize(small, desk, cv::Size(w, h), 0, 0, cv::INTER_LINEAR);
  return desk;
}

}  // namespace

PhotoLens LensOf(const PhotoShot& shot) {
  PhotoLens lens;
  lens.cx = (shot.frameShort - 1) / 2.0;
  lens.cy = (shot.frameLong - 1) / 2.0;
  lens.f = std::hypot(shot.frameShort, shot.frameLong) / 2;
  // The corners lie at radius 1, undistorted: (1 + k1) is their pull.
  lens.k1 = -shot.barrel;
  return lens;
}

PixOwner PhotographPage(PIX* page, const PhotoShot& shot, double pageToFrame[9]) {
  PixOwner grey(pixConvertTo8(page, 0));
  if (grey && pixGetColormap(grey.get())) grey.reset(pixRemoveColormap(grey.get(), REMOVE_CMAP_TO_GRAYSCALE));
  cv::Mat paper = GreyToMat(grey.get());
  if (paper.empty()) return nullptr;
  std::mt19937 rng(shot.seed);
  const int W = shot.frameShort, H = shot.frameLong;
  // The page brought near the frame's scale first, area-averaged, so the
  // warp below samples a page no finer than the frame.
  const double scale = shot.fill * H / paper.rows;
  cv::Mat near;
  cv::resize(paper, near, cv::Size(), scale, scale, cv::INTER_AREA);
  near.convertTo(near, CV_32F);
  // The page's corners in the frame: centred, one side shortened, turned.
  const double a = near.cols / 2.0, b = near.rows / 2.0;
  std::vector<cv::Point2d> quad = {{-a, -b}, {a, -b}, {a, b}, {-a, b}};  // TL TR BR BL
  // Tilted away on one side, the page shows that side shorter and the
  // opposite one longer about its centre, where its scale is the same
  // both ways (a slant of a few degrees foreshortens by a part in a
  // thousand or less).
  const int side = ((shot.narrowSide % 4) + 4) % 4;
  for (int k = 0; k < 2; ++k) {
    const int p0 = (side + 2 * k) % 4, p1 = (side + 2 * k + 1) % 4;  // a side's two corners
    const double change = k == 0 ? 1 - shot.keystone / 2 : 1 + shot.keystone / 2;
    const cv::Point2d mid = (quad[p0] + quad[p1]) / 2;
    quad[p0] = mid + (quad[p0] - mid) * change;
    quad[p1] = mid + (quad[p1] - mid) * change;
  }
  const double t = shot.degrees * M_PI / 180, c = std::cos(t), s = std::sin(t);
  const cv::Point2d centre((W - 1) / 2.0 + shot.shiftX * W, (H - 1) / 2.0 + shot.shiftY * H);
  std::vector<cv::Point2f> from, to;
  const cv::Point2d corners[4] = {{-0.5, -0.5}, {near.cols - 0.5, -0.5}, {near.cols - 0.5, near.rows - 0.5},
                                  {-0.5, near.rows - 0.5}};
  for (int k = 0; k < 4; ++k) {
    from.emplace_back(corners[k]);
    to.emplace_back(cv::Point2d(centre.x + c * quad[k].x - s * quad[k].y, centre.y + s * quad[k].x + c * quad[k].y));
  }
  const cv::Matx33d toFrame = cv::getPerspectiveTransform(from, to);
  if (pageToFrame) {
    const cv::Matx33d full = toFrame * cv::Matx33d(scale, 0, (scale - 1) / 2, 0, scale, (scale - 1) / 2, 0, 0, 1);
    for (int k = 0; k < 9; ++k) pageToFrame[k] = full.val[k] / full.val[8];
  }
  // Each pixel of the frame looks at the undistorted point the lens bends
  // onto it, and through the page's homography at a point of the page.
  const PhotoLens lens = LensOf(shot);
  const cv::Matx33d K(lens.f, 0, lens.cx, 0, lens.f, lens.cy, 0, 0, 1);
  const cv::Matx33d back = toFrame.inv();
  const int gw = W / kMapStep + 2, gh = H / kMapStep + 2;
  std::vector<cv::Point2f> seen;
  for (int y = 0; y < gh; ++y)
    for (int x = 0; x < gw; ++x) seen.emplace_back(float(x * kMapStep), float(y * kMapStep));
  std::vector<cv::Point2f> straight;
  cv::undistortPoints(seen, straight, K, cv::Vec4d(lens.k1, 0, 0, 0), cv::noArray(), K);
  cv::Mat coarseX(gh, gw, CV_32F), coarseY(gh, gw, CV_32F);
  for (int i = 0; i < gh * gw; ++i) {
    const cv::Vec3d p = back * cv::Vec3d(straight[i].x, straight[i].y, 1);
    coarseX.at<float>(i / gw, i % gw) = float(p[0] / p[2]);
    coarseY.at<float>(i / gw, i % gw) = float(p[1] / p[2]);
  }
  // Between the grid's points the map is bilinear: the lens bends a
  // line by well under a pixel over kMapStep.
  cv::Mat mapX(H, W, CV_32F), mapY(H, W, CV_32F);
  for (int y = 0; y < H; ++y) {
    const int gy = y / kMapStep;
    const float ty = float(y - gy * kMapStep) / kMapStep;
    for (int x = 0; x < W; ++x) {
      const int gx = x / kMapStep;
      const float tx = float(x - gx * kMapStep) / kMapStep;
      auto blend = [&](const cv::Mat& m) {
        const float p = m.at<float>(gy, gx), q = m.at<float>(gy, gx + 1);
        const float r = m.at<float>(gy + 1, gx), u = m.at<float>(gy + 1, gx + 1);
        return (p + (q - p) * tx) * (1 - ty) + (r + (u - r) * tx) * ty;
      };
      mapX.at<float>(y, x) = blend(coarseX);
      mapY.at<float>(y, x) = blend(coarseY);
    }
  }
  cv::Mat shown, inside;
  cv::remap(near, shown, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
  cv::remap(cv::Mat(near.size(), CV_32F, cv::Scalar(1)), inside, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
            cv::Scalar(0));
  // Toner and paper as the sensor sees them, the desk around.
  cv::Mat level = kInkLevel + shown * ((kPaperLevel - kInkLevel) / 255.0);
  cv::Mat frame;
  if (shot.colour) {
    std::uniform_real_distribution<double> warm(0.90, 0.98);
    const cv::Vec3f tint(float(warm(rng)), float(0.5 * (1 + warm(rng))), 1.0f);  // B, G, R: warm paper
    cv::Mat channels[3];
    for (int k = 0; k < 3; ++k) channels[k] = level * tint[k];
    cv::merge(channels, 3, frame);
    cv::Mat desk = Desk(W, H, rng), alpha;
    cv::Mat a3[3] = {inside, inside, inside};
    cv::merge(a3, 3, alpha);
    frame = frame.mul(alpha) + desk.mul(cv::Scalar(1, 1, 1) - alpha);
  } else {
    std::uniform_real_distribution<double> dark(30, 110);
    frame = level.mul(inside) + dark(rng) * (1 - inside);
  }
  if (shot.focusSigma > 0) cv::GaussianBlur(frame, frame, cv::Size(), shot.focusSigma);
  // Light falls off to the corners, as the square of the radius.
  cv::Mat fall(H, W, CV_32F);
  const double r2 = lens.cx * lens.cx + lens.cy * lens.cy;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      fall.at<float>(y, x) =
          float(1 - shot.vignette * ((x - lens.cx) * (x - lens.cx) + (y - lens.cy) * (y - lens.cy)) / r2);
  if (shot.colour) {
    cv::Mat f3[3] = {fall, fall, fall}, m;
    cv::merge(f3, 3, m);
    frame = frame.mul(m);
  } else {
    frame = frame.mul(fall);
  }
  if (shot.noise > 0) {
    cv::Mat noise(frame.size(), frame.type());
    cv::RNG draw(rng());
    draw.fill(noise, cv::RNG::NORMAL, 0, shot.noise);
    frame += noise;
  }
  cv::Mat bytes;
  frame.convertTo(bytes, shot.colour ? CV_8UC3 : CV_8UC1);
  PixOwner out;
  if (shot.colour) {
    out.reset(pixCreate(W, H, 32));
    for (int y = 0; y < H; ++y) {
      l_uint32* line = pixGetData(out.get()) + static_cast<size_t>(y) * pixGetWpl(out.get());
      const cv::Vec3b* row = bytes.ptr<cv::Vec3b>(y);
      for (int x = 0; x < W; ++x) composeRGBPixel(row[x][2], row[x][1], row[x][0], line + x);
    }
  } else {
    out = MatToGrey(bytes);
  }
  if (out) pixSetResolution(out.get(), kPhotoDpi, kPhotoDpi);
  return out;
}

}  // namespace glyfrule::test
