// Column profiles of a band: what the rules' residue leaves, and which
// lines a row's profile sums.
#include "read/row_sampler.h"

#include <gtest/gtest.h>

#include "setup/derive_metrics.h"
#include "setup/grid_layout.h"

namespace glyfrule {
namespace {

/// A white page, one pixel per dot, with a block of solid ink (the
/// glyph: columns [100, 110), lines [140, 151)) and a column (x = 150)
/// that the rules' blur greys on every line.
struct Page {
  PixOwner pix{pixCreate(400, 400, 8)};
  InkImage img;
  GridMetrics metrics;
  Page() {
    pixSetAll(pix.get());
    pixRasterop(pix.get(), 100, 140, 10, 11, PIX_CLR, nullptr, 0, 0);
    pixRasterop(pix.get(), 0, 0, 2, 400, PIX_CLR, nullptr, 0, 0);  // dark enough to find levels
    for (int y = 0; y < 400; ++y) pixSetPixel(pix.get(), 150, y, 160);
    std::string error;
    EXPECT_TRUE(MakeInkImage(pix.get(), &img, &error)) << error;
    JobSettings s;
    s.pointSize = 10;
    metrics = DeriveMetrics(s);
    EXPECT_GT(FirstUnit(metrics) * metrics.rowLength, 160);  // no rule in the way
  }
};

/// What the clean band says the rules leave: too little at x = 150, as
/// when the page's fit places a flank a little off.
RowProfile Residue() {
  RowProfile r;
  r.origin = 4;
  r.ink.assign(404, 0.f);
  r.valid.assign(404, 1);
  r.ink[150 + r.origin] = 0.03f;
  return r;
}

TEST(SampleInkedLinesTest, SumsOnlyTheLinesTheRowInks) {
  const Page page;
  const RowProfile residue = Residue();
  const BandSpec band{40, 240, -4, 400};
  const RowProfile whole = SampleBand(page.img, DotFrame{}, page.metrics, band, &residue);
  BandSpec used;
  const RowProfile tight = SampleInkedLines(page.img, DotFrame{}, page.metrics, band, residue, &used);
  EXPECT_EQ(used.yTop, 137);
  EXPECT_EQ(used.yBottom, 154);
  // The glyph's ink is all there either way.
  EXPECT_NEAR(whole.ink[105 + whole.origin], 11, 0.01);
  EXPECT_NEAR(tight.ink[105 + tight.origin], 11, 0.01);
  // The left edge is no glyph.
  EXPECT_FALSE(tight.valid[0 + tight.origin]);
}

TEST(SampleInkedLinesTest, MeasuresWhatTheRulesLeaveBesideTheRow) {
  const Page page;
  const RowProfile residue = Residue();
  // What the clean band's residue misses of the flank at x = 150 adds up
  // over every line summed.
  const RowProfile whole = SampleBand(page.img, DotFrame{}, page.metrics, {40, 240, -4, 400}, &residue);
  const float perLine = whole.ink[150 + whole.origin] / 200;
  EXPECT_GT(perLine, 0.1f);
  // Lines enough above and below the row: the flank is measured there.
  const RowProfile roomy = SampleInkedLines(page.img, DotFrame{}, page.metrics, {40, 240, -4, 400}, residue, nullptr);
  EXPECT_NEAR(roomy.ink[150 + roomy.origin], 0, 0.01);
  // Too few of them: the clean band's residue stands, for the 17 lines.
  const RowProfile snug = SampleInkedLines(page.img, DotFrame{}, page.metrics, {130, 165, -4, 400}, residue, nullptr);
  EXPECT_NEAR(snug.ink[150 + snug.origin], 17 * perLine, 0.01);
  EXPECT_NEAR(snug.ink[105 + snug.origin], 11, 0.01);
}

TEST(SampleInkedLinesTest, SumsABlankBandWhole) {
  const Page page;
  const RowProfile residue = Residue();
  const BandSpec band{200, 300, -4, 400};
  BandSpec used;
  const RowProfile p = SampleInkedLines(page.img, DotFrame{}, page.metrics, band, residue, &used);
  EXPECT_EQ(used.yTop, 200);
  EXPECT_EQ(used.yBottom, 300);
  const RowProfile whole = SampleBand(page.img, DotFrame{}, page.metrics, band, &residue);
  EXPECT_EQ(p.ink, whole.ink);
  EXPECT_EQ(p.valid, whole.valid);
  EXPECT_NEAR(p.ink[105 + p.origin], 0, 1e-6);
}

TEST(SampleBandTest, MasksTheFlanksTheResidueCannotMend) {
  const Page page;
  RowProfile residue = Residue();
  residue.ink[150 + residue.origin] = 0.2f;
  const RowProfile p = SampleBand(page.img, DotFrame{}, page.metrics, {40, 240, -4, 400}, &residue);
  EXPECT_FALSE(p.valid[150 + p.origin]);
  EXPECT_EQ(p.ink[150 + p.origin], 0.f);
  EXPECT_TRUE(p.valid[149 + p.origin]);
}

TEST(SampleInkedLinesTest, ReadsAMarkInARulesFlankWhenAsked) {
  Page page;
  // A stem of the mark over the greyed column, lines [140, 151).
  pixRasterop(page.pix.get(), 149, 140, 2, 11, PIX_CLR, nullptr, 0, 0);
  std::string error;
  ASSERT_TRUE(MakeInkImage(page.pix.get(), &page.img, &error)) << error;
  RowProfile residue = Residue();
  residue.ink[150 + residue.origin] = page.img.ink[160];  // the flank, known exactly
  const BandSpec band{40, 240, -4, 400};
  const RowProfile strict = SampleInkedLines(page.img, DotFrame{}, page.metrics, band, residue, nullptr);
  const RowProfile open = SampleInkedLines(page.img, DotFrame{}, page.metrics, band, residue, nullptr, 0.4f);
  EXPECT_FALSE(strict.valid[150 + strict.origin]);
  ASSERT_TRUE(open.valid[150 + open.origin]);
  EXPECT_NEAR(open.ink[150 + open.origin], 11, 0.05);
  EXPECT_NEAR(open.ink[149 + open.origin], 11, 0.05);
}

TEST(SampleBandTest, ReadsAPageCutShortOnTheRightAsFarAsItShows) {
  // The same page, cut at x = 400 and not, with ink up to the cut, read
  // through a frame turned so that each column's samples drift a few
  // pixels left down the band: a column is read where all of it is on
  // the cut page, and read as on the whole one.
  auto inkOf = [](int width, InkImage* img) {
    PixOwner pix(pixCreate(width, 400, 8));
    pixSetAll(pix.get());
    pixRasterop(pix.get(), 0, 0, 2, 400, PIX_CLR, nullptr, 0, 0);
    pixRasterop(pix.get(), 370, 140, 30, 11, PIX_CLR, nullptr, 0, 0);
    std::string error;
    EXPECT_TRUE(MakeInkImage(pix.get(), img, &error)) << error;
  };
  InkImage cut, whole;
  inkOf(400, &cut);
  inkOf(800, &whole);
  JobSettings s;
  s.pointSize = 10;
  const GridMetrics metrics = DeriveMetrics(s);
  DotFrame turned;
  turned.yx = -0.05;  // 10 pixels left over the band's 200 lines
  const BandSpec band{40, 240, -4, 600};
  const RowProfile p = SampleBand(cut, turned, metrics, band, nullptr);
  const RowProfile q = SampleBand(whole, turned, metrics, band, nullptr);
  ASSERT_EQ(p.ink.size(), q.ink.size());
  for (int x = 360; x < 600; ++x) {
    const size_t i = static_cast<size_t>(x + p.origin);
    // Its top line's sample is its rightmost: x + 0.5 - 0.05 * 40.5.
    const bool onCut = x + 0.5 - 0.05 * 40.5 - 0.5 < 399;
    EXPECT_EQ(p.valid[i] != 0, onCut && q.valid[i]) << "x = " << x;
    if (p.valid[i]) EXPECT_EQ(p.ink[i], q.ink[i]) << "x = " << x;
    else EXPECT_EQ(p.ink[i], 0.f) << "x = " << x;
  }
  EXPECT_TRUE(p.valid[398 + p.origin]);   // read up to the cut
  EXPECT_GT(p.ink[398 + p.origin], 10.f);
  EXPECT_TRUE(p.valid[401 + p.origin]);   // its top sample 398.975: on the cut
  EXPECT_FALSE(p.valid[402 + p.origin]);
}

}  // namespace
}  // namespace glyfrule
