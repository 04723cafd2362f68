// Finding the paper on what surrounds it, and painting that surround out.
#include "read/paper.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "read/ink_image.h"
#include "read/synthetic_sheet.h"
#include "setup/derive_metrics.h"
#include "support/case_names.h"

namespace glyfrule {
namespace {

// A small page: Letter at 100 dpi, with rules and blocks of "type" where
// a sheet has them, dark enough and near enough the edges to tempt a
// search that is not careful.
constexpr int kPageW = 850, kPageH = 1100;
constexpr double kCornerSlack = 5;  // px: an edge found on a copy reduced by 4, to about a pixel there
constexpr double kInkMargin = 12;   // px inside the page's true edges from which nothing may change:
                                    // the sheet's marks keep further in still

PixOwner Page() {
  PixOwner page(pixCreate(kPageW, kPageH, 8));
  pixSetAllArbitrary(page.get(), 250);
  for (int x = 25; x < 820; x += 9) pixRasterop(page.get(), x, 50, x % 5 == 0 ? 2 : 1, 970, PIX_CLR, nullptr, 0, 0);
  for (int y = 80; y < 1000; y += 60) pixRasterop(page.get(), 25, y, 300, 30, PIX_CLR, nullptr, 0, 0);
  pixRasterop(page.get(), 25, 1040, 500, 12, PIX_CLR, nullptr, 0, 0);  // the label line
  return page;
}

struct SurroundCase {
  const char* name;
  double degrees;
  test::Surround surround;
  double noise;
  bool found;  ///< a surround is to be found
};

void PrintTo(const SurroundCase& c, std::ostream* os) {
  *os << c.name << ": turned " << c.degrees << ", bands " << c.surround.bands[0] << "/" << c.surround.bands[1]
      << "/" << c.surround.bands[2] << "/" << c.surround.bands[3] << " at grey " << c.surround.grey;
}

/// Where the turned page's corner `k` lies on the image the case makes.
PaperPoint TrueCorner(const SurroundCase& c, int k) {
  static constexpr double kX[] = {0, kPageW, kPageW, 0}, kY[] = {0, 0, kPageH, kPageH};
  // pixRotate turns clockwise on the image about the page's centre.
  const double a = c.degrees * M_PI / 180, cx = kPageW / 2.0, cy = kPageH / 2.0;
  const double dx = kX[k] - cx, dy = kY[k] - cy;
  return {c.surround.bands[3] + cx + dx * std::cos(a) - dy * std::sin(a),
          c.surround.bands[0] + cy + dx * std::sin(a) + dy * std::cos(a)};
}

/// Whether (x, y) lies `margin` px or more inside the turned page.
bool DeepOnPaper(const SurroundCase& c, double x, double y, double margin) {
  for (int k = 0; k < 4; ++k) {
    const PaperPoint a = TrueCorner(c, k), b = TrueCorner(c, (k + 1) % 4);
    const double tx = b.x - a.x, ty = b.y - a.y;
    if ((-ty * (x - a.x) + tx * (y - a.y)) / std::hypot(tx, ty) < margin) return false;
  }
  return true;
}

class FindPaperTest : public testing::TestWithParam<SurroundCase> {};

TEST_P(FindPaperTest, FindsTheEdgesTheSurroundShows) {
  const SurroundCase& c = GetParam();
  PixOwner page = Page();
  PixOwner scan = test::Degrade(page.get(), {c.degrees, 1, 0, c.noise, 0, 0, c.surround});
  const PaperOutline o = FindPaper(scan.get());
  ASSERT_EQ(o.surround, c.found);
  EXPECT_EQ(o.width, static_cast<int>(pixGetWidth(scan.get())));
  if (!c.found) {
    EXPECT_EQ(o.cut, (std::array<bool, 4>{true, true, true, true}));
    return;
  }
  for (int k = 0; k < 4; ++k) {
    // An edge is seen where its band is (and, turned, where a sliver of
    // the surround shows past it where the frame cuts the paper); where
    // the frame cuts it, the corners on it are not the paper's.
    if (c.surround.bands[k] > 0) {
      EXPECT_FALSE(o.cut[k]) << "edge " << k;
    }
    if (o.cut[k] || o.cut[(k + 3) % 4]) continue;
    const PaperPoint want = TrueCorner(c, k);
    EXPECT_NEAR(o.corners[k].x, want.x, kCornerSlack) << "corner " << k;
    EXPECT_NEAR(o.corners[k].y, want.y, kCornerSlack) << "corner " << k;
  }
  // Painted out, nothing of the surround is left darker than the paper's
  // noise, and the page's own ink is all still there.
  PixOwner painted(pixCopy(nullptr, scan.get()));
  BlankOffPaper(painted.get(), o);
  const int w = static_cast<int>(pixGetWidth(painted.get())), h = static_cast<int>(pixGetHeight(painted.get()));
  int darkOff = 0, inkLost = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      l_uint32 before = 0, after = 0;
      pixGetPixel(scan.get(), x, y, &before);
      pixGetPixel(painted.get(), x, y, &after);
      const bool onPaper = o.OnPaperPixel(x, y);
      darkOff += !onPaper && after < 200;
      inkLost += DeepOnPaper(c, x + 0.5, y + 0.5, kInkMargin) && after != before;
    }
  EXPECT_EQ(darkOff, 0);
  EXPECT_EQ(inkLost, 0);
}

// Bands: top, right, bottom, left (pixels).
INSTANTIATE_TEST_SUITE_P(
    Surrounds, FindPaperTest,
    testing::Values(
        SurroundCase{"page_fills_the_frame", 0, {}, 0, false},
        SurroundCase{"page_fills_the_frame_turned", 1.2, {}, 4, false},
        SurroundCase{"lid_open_black_all_round", 1.5, {{60, 40, 50, 70}, 10, 0}, 6, true},
        SurroundCase{"black_band_down_the_left_alone", 0, {{0, 0, 0, 30}, 0, 0}, 0, true},
        SurroundCase{"black_band_left_turned_noisy", 0.5, {{0, 0, 0, 30}, 20, 0}, 8, true},
        SurroundCase{"grey_bed_top_and_right", -2, {{45, 35, 0, 0}, 120, 0}, 4, true},
        SurroundCase{"wood_grain_all_round", -0.8, {{50, 50, 50, 50}, 110, 9}, 5, true},
        SurroundCase{"dark_bottom_and_left_turned_3deg", 3, {{0, 0, 60, 60}, 40, 0}, 3, true},
        // Lighter than this is paper to the ink table anyway, and no step
        // the light makes is taken for an edge.
        SurroundCase{"pale_grey_is_left_as_paper", 1, {{40, 40, 40, 40}, 225, 0}, 3, false}),
    test::CaseName());

TEST(FindPaperTest, TakesNoEdgeFromLightThatFallsOff) {
  // A lamp dimming the page's foot to grey 175 and a vignette at the
  // corners are gradual: the page still fills the frame.
  JobSettings s;
  s.pointSize = 12;
  s.firstPageOnly = true;
  const GridMetrics m = DeriveMetrics(s);
  PixOwner sheet = test::DrawSheet(m, PrintedPages(s, m)[0], 1, test::SyntheticWidths(m));
  PixOwner lit = test::LitUnevenly(sheet.get());
  EXPECT_FALSE(FindPaper(lit.get()).surround);
}

TEST(FindPaperTest, GivesTheWholeFrameForWhatIsNoPage) {
  for (const auto& [w, h, level] : {std::tuple{40, 40, 0}, {900, 900, 255}, {900, 900, 0}}) {
    PixOwner pix(pixCreate(w, h, 8));
    pixSetAllArbitrary(pix.get(), level);
    const PaperOutline o = FindPaper(pix.get());
    EXPECT_FALSE(o.surround) << w << " x " << h << " at " << level;
    EXPECT_TRUE(o.OnPaperPixel(w / 2, h / 2));
    EXPECT_FALSE(o.OnPaper(-1, h / 2.0));
  }
  // A bright patch in a dark frame, far smaller than any page in a scan.
  PixOwner pix(pixCreate(900, 900, 8));
  pixRasterop(pix.get(), 300, 300, 200, 200, PIX_SET, nullptr, 0, 0);
  EXPECT_FALSE(FindPaper(pix.get()).surround);
}

TEST(TurnPaperOutlineTest, TurnsAsTheImageTurns) {
  PixOwner page = Page();
  PixOwner scan = test::Degrade(page.get(), {1.0, 1, 0, 0, 0, 0, {{30, 0, 40, 50}, 0, 0}});
  const PaperOutline o = FindPaper(scan.get());
  ASSERT_TRUE(o.surround);
  for (int quarters = 1; quarters <= 3; ++quarters) {
    PixOwner turned(pixRotateOrth(scan.get(), quarters));
    const PaperOutline found = FindPaper(turned.get());
    const PaperOutline t = TurnPaperOutline(o, quarters);
    EXPECT_EQ(t.width, found.width);
    EXPECT_EQ(t.height, found.height);
    EXPECT_EQ(t.cut, found.cut) << quarters;
    for (int k = 0; k < 4; ++k)
      if (!found.cut[k] && !found.cut[(k + 3) % 4]) {
        EXPECT_NEAR(t.corners[k].x, found.corners[k].x, kCornerSlack) << quarters << " turns, corner " << k;
        EXPECT_NEAR(t.corners[k].y, found.corners[k].y, kCornerSlack) << quarters << " turns, corner " << k;
      }
  }
  const PaperOutline back = TurnPaperOutline(TurnPaperOutline(o, 1), 3);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(back.corners[k].x, o.corners[k].x, 1e-9);
}

TEST(PaperShearTest, IsTheDriftDownAnUprightEdge) {
  for (const double degrees : {-2.0, 0.5, 3.0}) {
    PixOwner page = Page();
    PixOwner scan = test::Degrade(page.get(), {degrees, 1, 0, 0, 0, 0, {{0, 0, 0, 40}, 0, 0}});
    double shear = 0;
    ASSERT_TRUE(PaperShear(FindPaper(scan.get()), &shear)) << degrees;
    // Turned clockwise, a line upright on the paper drifts left going down.
    // To well within the skew sweep's fine reach about a seed (16 px
    // over the page's height, 0.015 here).
    EXPECT_NEAR(shear, -std::tan(degrees * M_PI / 180), 0.003) << degrees;
  }
  double untouched = 7;
  EXPECT_FALSE(PaperShear(WholeFrame(100, 100), &untouched));
  EXPECT_EQ(untouched, 7);
}

// The surround painted out before the levels are found: the ink table
// and the levelled page are the page's, as if it had filled the frame.
TEST(MakeInkImageTest, PaintsTheSurroundPaperBeforeTheLevels) {
  PixOwner page = Page();
  PixOwner scan = test::Degrade(page.get(), {0.7, 1, 0, 5, 0, 0, {{80, 60, 80, 120}, 15, 0}});
  InkImage img;
  std::string error;
  ASSERT_TRUE(MakeInkImage(scan.get(), &img, &error)) << error;
  ASSERT_TRUE(img.paper.surround);
  for (const auto& [x, y] : {std::pair{5, 5}, {img.width - 3, img.height / 2}, {img.width / 2, img.height - 2}})
    EXPECT_EQ(img.At(x, y), 0.f) << "(" << x << ", " << y << ")";
  EXPECT_GT(img.At(120 + 150, 80 + 95), 0.5f);  // a block of "type", inside the paper
}

}  // namespace
}  // namespace glyfrule
