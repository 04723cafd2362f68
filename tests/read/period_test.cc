// The period of synthetic row profiles: copies of a pattern at whole and
// fractional spacings, with rules hiding columns, and rows that are not
// rows of copies.
#include "read/period.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "read/period_comb.h"
#include "read/profile_file.h"
#include "read/row_fixtures.h"
#include "read/whole_dots.h"
#include "support/case_names.h"

namespace glyfrule {
namespace {

using test::Blank;
using test::Hide;
using test::Row;

struct PeriodCase {
  const char* name;
  double period;
  int copies;
  int ruleEvery, ruleWidth;
};

void PrintTo(const PeriodCase& c, std::ostream* os) {
  *os << c.name << ": " << c.copies << " copies " << c.period << " dots apart, a rule "
      << c.ruleWidth << " dots wide every " << c.ruleEvery;
}

class ReadsThePeriod : public testing::TestWithParam<PeriodCase> {};

TEST_P(ReadsThePeriod, ToAFractionOfADot) {
  const PeriodCase& c = GetParam();
  const PeriodReading r = ReadPeriod(Row(c.period, c.copies, c.ruleEvery, c.ruleWidth), c.copies, 40);
  ASSERT_TRUE(r.ok) << r.reason;
  // What the reader promises: within 1/rowLength dot plus 0.05, and the
  // whole-dot reading exact where the printer moves by whole dots.
  EXPECT_NEAR(r.period, c.period, 1.0 / c.copies + 0.05);
  if (c.period == std::floor(c.period)) {
    EXPECT_EQ(std::lround(r.period), c.period);
  }
  EXPECT_GT(r.confidence, 0.8);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReadsThePeriod,
    testing::Values(PeriodCase{"12dots_no_rules", 12, 46, 0, 0},  // the default job
                    PeriodCase{"23dots_light_rules", 23, 46, 46, 1},
                    PeriodCase{"12_4dots_heavy_rules", 12.4, 46, 46, 6},  // moved by fractions
                    PeriodCase{"7dots_76copies", 7, 76, 76, 4},  // small type, long rows
                    PeriodCase{"183dots_half_hidden", 183, 6, 6, 3},  // big type
                    PeriodCase{"91_6dots_half_hidden", 91.6, 6, 6, 3},  // ... a fractional advance
                    PeriodCase{"41dots_9copies", 41, 9, 9, 1}),
    test::CaseName());

TEST(ReadPeriodTest, SaysWhyARowCannotBeRead) {
  RowProfile blank;
  blank.origin = 4;
  blank.ink.assign(600, 0.f);
  blank.valid.assign(600, 1);
  EXPECT_EQ(ReadPeriod(blank, 46, 41).reason, "the row is blank");

  // A sheet printed with other options: 20 copies where 46 were expected.
  const PeriodReading r = ReadPeriod(Row(12, 20), 46, 41);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.reason, "its copies do not repeat alike");
}

TEST(ReadPeriodTest, CopiesTheRulesLeaveOneColumnApartAreNotCalledUnlike) {
  // 96 points, 4 copies a row: rules 4 dots apart, and a blurred scan's
  // flanks mask all but one column between two of them. Ink is read
  // between neighbouring columns, so the copies are not compared at all.
  const PeriodReading r = ReadPeriod(Row(144, 4, 4, 3), 4, 400);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.reason,
            "its copies cannot be compared: the rules leave most of its columns alone between their masks");
  // Two columns between masks pair, and the copies are compared.
  const PeriodReading two = ReadPeriod(Row(144, 4, 4, 2), 4, 400);
  EXPECT_TRUE(two.ok) << two.reason;
}

TEST(LoneColumnShareTest, CountsTheColumnsShownBetweenTwoHidden) {
  struct Case {
    int ruleEvery, ruleWidth;
    double share;
  };
  for (const Case& c : {Case{0, 0, 0.0}, Case{4, 3, 1.0}, Case{4, 2, 0.0}, Case{6, 4, 0.0}, Case{6, 5, 1.0}}) {
    const RowProfile p = Row(144, 4, c.ruleEvery, c.ruleWidth);
    // From x = 0, where the first mask's left is the row's own edge.
    EXPECT_NEAR(LoneColumnShare(p, c.ruleEvery + 1, 500), c.share, 1e-9)
        << "a rule " << c.ruleWidth << " wide every " << c.ruleEvery;
  }
  // Hidden columns' ink counts for nothing, and a span without columns is 0.
  RowProfile p = Blank(20);
  Hide(&p, 0, 15);
  EXPECT_EQ(LoneColumnShare(p, 0, 10), 0);
  p.valid[5 + p.origin] = 1;
  EXPECT_EQ(LoneColumnShare(p, 0, 10), 1);
}

TEST(ReadPeriodTest, CopiesThatRunTogetherAreReadFromTheRowsEnd) {
  RowProfile bar;
  bar.origin = 4;
  bar.ink.assign(700, 0.f);
  bar.valid.assign(700, 1);
  for (int i = 0; i < 46 * 12; ++i) bar.ink[i + bar.origin] = 5.f;  // "_" joined up
  const PeriodReading r = ReadPeriod(bar, 46, 41);
  ASSERT_TRUE(r.ok);
  EXPECT_NEAR(r.period, 12, 0.05);
  EXPECT_LE(r.confidence, 0.5);  // only the end says it
}

TEST(ReadPeriodTest, ABarIsReadToItsOwnEndNotToHalfTheRowsPeak) {
  // A 6-point "_": a one-dot bar whose noisy level a rule's flank
  // outshines three times over in one column.
  RowProfile bar = Blank(1100);
  for (int x = 0; x < 76 * 13; ++x) bar.ink[x + bar.origin] = (x % 7 == 3) ? 0.6f : 1.0f;
  Hide(&bar, 455, 457);
  bar.ink[458 + bar.origin] = 3.1f;
  const PeriodReading r = ReadPeriod(bar, 76, 25);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(std::lround(r.period), 13);
  EXPECT_NEAR(r.period, 13, 1.0 / 76 + 0.05);
}

TEST(ReadPeriodTest, TheFlanksOfRulesPastABarDoNotLengthenIt) {
  // 24 points, a far corner of a turned scan: past the "_" some rules
  // leave a little of themselves on both sides of their masks, further
  // apart than copies stand but near enough to pass for hidden ones.
  RowProfile bar = Blank(1400);
  for (int x = 0; x < 19 * 50; ++x) bar.ink[x + bar.origin] = 3.8f;
  for (int u = 1; u * 19 < 1350; ++u) {
    Hide(&bar, u * 19, u * 19 + 2);
    if (u >= 58 && u % 6 == 4) bar.ink[u * 19 - 1 + bar.origin] = bar.ink[u * 19 + 3 + bar.origin] = 2.0f;
  }
  const PeriodReading r = ReadPeriod(bar, 19, 100);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(std::lround(r.period), 50);
}

struct HiddenBarEndCase {
  const char* name;
  int copies, width, pointDots;
  int maskFrom, maskTo;  // the mask of the rule at the bar's end, relative to it
  bool decided;          // its bounds round alike
};
void PrintTo(const HiddenBarEndCase& c, std::ostream* os) { *os << c.name; }

class HiddenBarEnd : public testing::TestWithParam<HiddenBarEndCase> {};

TEST_P(HiddenBarEnd, IsDecidedWhereItsBoundsRoundAlike) {
  // A "_" row whose end a whole-dot printer puts at a rule's near edge,
  // hidden under that rule and its flanks.
  const HiddenBarEndCase& c = GetParam();
  const int end = c.copies * c.width;
  RowProfile bar = Blank(end + 400);
  for (int x = 0; x < end; ++x) bar.ink[x + bar.origin] = 3.8f;
  for (int u = 1; u * c.copies < end + 300; ++u)
    if (u * c.copies != end) Hide(&bar, u * c.copies - 1, u * c.copies + 1);
  Hide(&bar, end + c.maskFrom, end + c.maskTo);
  PeriodReading r = ReadPeriod(bar, c.copies, c.pointDots);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_LE(r.least, c.width);
  EXPECT_GE(r.most, c.width);
  DecideWholeDots(&r);
  if (c.decided) {
    EXPECT_TRUE(r.candidates.empty()) << r.reason;
    EXPECT_EQ(std::lround(r.period), c.width);
  } else {
    EXPECT_FALSE(r.candidates.empty()) << r.period;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bars, HiddenBarEnd,
    testing::Values(
        // 6 points, rules 76 dots apart: the heavy rule covers 10 dots,
        // and the glyph's bearings a few more, a fifth of a dot of the width.
        HiddenBarEndCase{"under_a_heavy_rule_of_76_copies", 76, 13, 25, -3, 6, true},
        // 19 points, 24 copies: the rule covers under half a dot of the
        // width, but with the bearings the bounds reach past it (the job's
        // other rows, where they say whole dots, decide it).
        HiddenBarEndCase{"under_a_heavy_rule_of_24_copies", 24, 40, 79, -3, 6, false},
        // 12 copies: the same rule covers most of a dot of the width.
        HiddenBarEndCase{"under_a_heavy_rule_of_12_copies", 12, 40, 50, -3, 6, false}),
    test::CaseName());

TEST(ReadPeriodTest, ABarWhoseInkRipplesIsStillABar) {
  // 72 points: six "_" joined up, the scan's texture rippling along it
  // every 7 dots. No gap, so no period but the row's end.
  RowProfile bar = Blank(1500);
  for (int x = 0; x < 6 * 181; ++x)
    bar.ink[x + bar.origin] = static_cast<float>(10 + 2 * std::sin(2 * std::numbers::pi * x / 7));
  const PeriodReading r = ReadPeriod(bar, 6, 300);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(std::lround(r.period), 181);
}

TEST(ReadPeriodTest, GaplessCopiesWithStrokesAreNoBar) {
  // A monospaced "#" at 72 points fills its cell: the copies touch, but
  // their strokes still space them, and its ink ends short of the cell.
  RowProfile p = Blank(1500);
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < 181; ++i) {
      const bool stroke = (i >= 40 && i < 60) || (i >= 110 && i < 130);
      if (k < 5 || i < 170) p.ink[k * 181 + i + p.origin] = stroke ? 40.f : 8.f;
    }
  const PeriodReading r = ReadPeriod(p, 6, 300);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_NEAR(r.period, 181, 0.05);
}

TEST(ReadPeriodTest, OneColumnStemsOfAHairlineFontAreCopies) {
  // A light monospaced "+" at 6 points: a stem one dot wide, the bar a
  // hairline too faint to join the copies.
  RowProfile p = Blank(1300);
  for (int k = 0; k < 76; ++k) {
    for (int x = 2; x <= 12; ++x) p.ink[k * 15 + x + p.origin] = 0.8f;
    p.ink[k * 15 + 7 + p.origin] = 12.f;
  }
  const PeriodReading r = ReadPeriod(p, 76, 25);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_NEAR(r.period, 15.0, 0.01);
}

TEST(ReadPeriodTest, AnAdvanceTheRulesRepeatWithIsReadFromTheMiddleOfWhatFits) {
  // A monospaced "L" at 72 points, 180 dots: three times the 60 dots in
  // which the rules' pattern repeats, so every copy has its edges under
  // the same rules, and only the first copy's left edge shows (no rules
  // stand left of unit 10). The copies then match alike over a stretch
  // of spacings; its middle is the reading, with less confidence.
  RowProfile p = Blank(1300);
  for (int k = 0; k < 6; ++k) {
    for (int x = 35; x < 62; ++x) p.ink[k * 180 + x + p.origin] = 198.f;
    for (int x = 62; x < 162; ++x) p.ink[k * 180 + x + p.origin] = 23.f;
  }
  for (int u = 10; 6 * u < 1290; ++u) Hide(&p, 6 * u - 1, 6 * u + (u % 5 == 0 ? 7 : 1));
  const PeriodReading r = ReadPeriod(p, 6, 300);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(std::lround(r.period), 180);
  EXPECT_NEAR(r.period, 180, 1.0 / 6 + 0.05);
  EXPECT_LT(r.confidence, 1.0);
}

// Samples a dot apart from a scan coarser than a dot a pixel place an
// edge only to half its pixel: the same row, sampled from 300 and from
// 200 dpi, is decided at 300 and left open at 200, where the reason
// names the resolution.
TEST(ReadPeriodTest, ACoarseScanDecidesOnlyWhatItsPixelsPlace) {
  const RowProfile row = Row(20.25, 6);  // read about a quarter of a dot from the half
  for (const double pixelsPerDot : {1.0, 0.95, 2.0 / 3}) {
    RowProfile p = row;
    p.edgeDots = EdgeDotsAt(pixelsPerDot);
    PeriodReading r = ReadPeriod(p, 6, 300);
    ASSERT_TRUE(r.ok) << r.reason;
    DecideWholeDots(&r);
    if (pixelsPerDot >= kSharpPixelsPerDot) {
      EXPECT_TRUE(r.candidates.empty()) << pixelsPerDot << ": " << r.reason;
      EXPECT_EQ(std::lround(r.period), 20);
    } else {
      EXPECT_EQ(r.candidates, (std::vector<int>{20, 21})) << r.reason;
    }
  }
  EXPECT_EQ(CoarseScanNote(EdgeDotsAt(0.95)), "");
  EXPECT_EQ(CoarseScanNote(EdgeDotsAt(2.0 / 3)),
            " (scanned at about 200 dpi, a pixel 1.5 dots: 300 dpi or more may decide it)");
  EXPECT_EQ(CoarseScanNote(EdgeDotsAt(0.8)),
            " (scanned at about 240 dpi, a pixel 1.2 dots: 300 dpi or more may decide it)");
}

// Rows of 3 or 2 copies scanned under 450 dpi, whose rules the blur
// runs together: whatever the row read, what it says is held to the
// blur's reach about it, and the reason names the resolution.
struct BlurCase {
  const char* name;
  int copies;
  double pixelsPerDot;
  PeriodReading in;
  bool given;           ///< the width still stands
  std::string reason;   ///< after holding
};

PeriodReading Read(double period) {
  PeriodReading r;
  r.ok = true, r.period = period, r.confidence = 1;
  return r;
}

PeriodReading Open(double period, std::vector<int> candidates) {
  PeriodReading r = Read(period);
  r.ok = false, r.candidates = std::move(candidates);
  return r;
}

PeriodReading Bounded(double period, double least, double most) {
  PeriodReading r = Read(period);
  r.least = least, r.most = most;
  return r;
}

PeriodReading Unread(const char* why) {
  PeriodReading r;
  r.reason = why;
  return r;
}

class HoldToScanBlurTest : public testing::TestWithParam<BlurCase> {};

TEST_P(HoldToScanBlurTest, HoldsTheRowToWhatTheBlurLetsItDecide) {
  const BlurCase& c = GetParam();
  PeriodReading r = c.in;
  HoldToScanBlur(&r, c.copies, c.pixelsPerDot);
  EXPECT_EQ(r.ok && r.candidates.empty(), c.given) << r.reason;
  EXPECT_EQ(r.reason, c.reason);
  if (!c.given) {
    EXPECT_TRUE(r.candidates.empty());  // no few widths span the blur's reach
    EXPECT_FALSE(r.ok);
  }
}

const char kNote300[] =
    " (scanned at about 300 dpi, which blurs together rules 3 dots apart: 600 dpi or more may decide it)";

INSTANTIATE_TEST_SUITE_P(
    Rows, HoldToScanBlurTest,
    testing::Values(
        BlurCase{"at_600_dpi_the_width_stands", 3, 2.0, Read(181), true, ""},
        BlurCase{"rows_of_4_copies_are_not_held", 4, 1.0, Read(181), true, ""},
        BlurCase{"at_300_dpi_3_copies_place_it_to_4_dots", 3, 1.0, Read(181),
                 false, std::string("its copies place its width only between 177.00 and 185.00 dots") + kNote300},
        BlurCase{"at_400_dpi_2_copies_place_it_to_6_dots", 2, 4.0 / 3, Read(300), false,
                 "its copies place its width only between 294.00 and 306.00 dots (scanned at about 400 dpi, which "
                 "blurs together rules 2 dots apart: 600 dpi or more may decide it)"},
        BlurCase{"widths_left_open_are_held_from_either_end", 3, 1.0, Open(249, {248, 249, 250, 251}), false,
                 std::string("its copies place its width only between 244.00 and 255.00 dots") + kNote300},
        BlurCase{"a_bars_bounds_are_held_from_either_end", 3, 1.0, Bounded(100.2, 99.6, 100.9), false,
                 std::string("its copies place its width only between 95.60 and 104.90 dots") + kNote300},
        BlurCase{"a_row_not_read_says_the_resolution_too", 3, 1.0, Unread("the row is blank"), false,
                 std::string("the row is blank") + kNote300}),
    test::CaseName());

TEST(FewCopiesScanNoteTest, TellsAPageToBeScannedAgainAndARowWhatMayDecideIt) {
  EXPECT_EQ(FewCopiesScanNote(3, 1.0, false), kNote300);
  EXPECT_EQ(FewCopiesScanNote(2, 2.0 / 3, true),
            " (scanned at about 200 dpi, which blurs together rules 2 dots apart: scan it at 600 dpi or more)");
  EXPECT_EQ(FewCopiesScanNote(3, kFewCopiesPixelsPerDot, true), "");
  EXPECT_EQ(FewCopiesScanNote(4, 1.0, true), "");
}

using test::LoadProfile;

TEST(ReadPeriodTest, CopiesFarApartOutweighNeighboursAPixelOff) {
  // An advance of 167.7 dots printed at 600 dpi: the stems of each copy
  // fall on whole pixels, so neighbours are 167.5 or 168 dots apart, and
  // where neighbouring copies counted as much as the first and last, the
  // comb peaked at 168.01.
  const RowProfile p = LoadProfile("free_sans_b_72pt.txt");
  ASSERT_GT(p.ink.size(), 1000u);
  const PeriodReading r = ReadPeriod(p, 6, 300);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_NEAR(r.period, 167.7, 1.0 / 6 + 0.05);
}

TEST(ReadPeriodTest, APeriodThatARivalNearlyTiesIsNoSureWidth) {
  // Overlapping slashes make a row that is nearly an even bar; the comb
  // peaked at 82.01 dots and read 82 at a confidence of 0.98, where the
  // width is 83 and a peak at 83.7 matched the copies about as well.
  const RowProfile p = LoadProfile("c059_slash_72pt_stretch.txt");
  ASSERT_GT(p.ink.size(), 500u);
  PeriodReading r = ReadPeriod(p, 6, 300);
  DecideWholeDots(&r);
  // A width given, sure only where it is 83, or the width left open with
  // 83 among the candidates; a row that says neither has read nothing.
  const bool given = r.ok && r.candidates.empty();
  ASSERT_TRUE(given || !r.candidates.empty()) << r.reason;
  if (given) {
    if (std::lround(r.period) != 83) {
      EXPECT_LT(r.confidence, 0.9) << r.period;
    }
  } else {
    EXPECT_NE(std::find(r.candidates.begin(), r.candidates.end(), 83), r.candidates.end()) << r.reason;
  }
}

/// Expects `r`, after DecideWholeDots, to give `width`, or to leave its
/// width open with `width` among the candidates and under 0.9 confidence.
void ExpectWidthOrOpenWithIt(const PeriodReading& r, int width) {
  if (r.ok && r.candidates.empty()) {
    EXPECT_EQ(std::lround(r.period), width) << r.period;
  } else {
    EXPECT_NE(std::find(r.candidates.begin(), r.candidates.end(), width), r.candidates.end()) << r.reason;
    EXPECT_LT(r.confidence, 0.9);
  }
}

TEST(ReadPeriodTest, ACombWithABroadTopLeavesTheWidthsItSpansOpen) {
  // Rows whose copies match within a few thousandths over a dot or more
  // of spacing, so that the comb's highest point is chance: each read a
  // wrong width, the "2" at 0.93 and the "J" (its peak on a whole-dot
  // lag, 111.006, for an advance of 111.621) at 0.99.
  struct Case {
    const char* file;
    int width;
  };
  for (const Case& c : {Case{"urw_gothic_oblique_j_72pt.txt", 61}, Case{"free_sans_oblique_2_72pt.txt", 167},
                        Case{"dejavu_bold_oblique_j_72pt_fractional.txt", 112}}) {
    SCOPED_TRACE(c.file);
    const RowProfile p = LoadProfile(c.file);
    ASSERT_GT(p.ink.size(), 400u);
    PeriodReading r = ReadPeriod(p, 6, 300);
    DecideWholeDots(&r);
    ExpectWidthOrOpenWithIt(r, c.width);
  }
}

TEST(ReadPeriodTest, APeriodADotOffThatMatchesAsWellLeavesTheWidthOpen) {
  // Rules 4 dots apart: at 282 dots the lags pair only columns where the
  // copies' edges agree, and the comb matched the 281-dot copies as well
  // there as at 281, parted by a dip too shallow for a rival's. The row
  // read 282 at 0.98.
  const RowProfile p = LoadProfile("dejavu_mono_exclam_112pt.txt");
  ASSERT_GT(p.ink.size(), 1000u);
  PeriodReading r = ReadPeriod(p, 4, 466);
  DecideWholeDots(&r);
  ExpectWidthOrOpenWithIt(r, 281);
}

TEST(ReadPeriodTest, CopiesWhoseColumnsFewPairsShowAreNotCompared) {
  // Rules 4 dots apart, off whole pixels in a stretched scan: the comb at
  // its best period pairs nine samples, a fifth of what one copy shows,
  // and those agree by chance: it read 195.49 dots, a perfect match, for
  // an advance of 184.
  const RowProfile p = LoadProfile("dejavu_serif_exclam_110pt_stretch.txt");
  ASSERT_GT(p.ink.size(), 800u);
  PeriodReading r = ReadPeriod(p, 4, 458);
  DecideWholeDots(&r);
  EXPECT_FALSE(r.ok) << r.period;
  EXPECT_TRUE(r.incomparable) << r.reason;
}

TEST(ReadPeriodTest, RowsOfTwoOrThreeCopiesAreReadOrLeftOpenWithTheirWidth) {
  // Rules 2 dots apart leave every other column: at an odd lag each copy
  // shows the columns the other hides, and read by the comb alone the
  // row of two 101-dot copies was not compared at all, nor one of 100
  // against the lags beside it. Rules 3 dots apart leave two columns in
  // three, enough for three copies to be read.
  struct Case {
    double period;
    int copies, ruleEvery;
    bool read;  // a width given, not merely left open
  };
  for (const Case& c : {Case{101, 2, 2, false}, Case{100, 2, 2, false}, Case{150, 3, 3, true}}) {
    SCOPED_TRACE(testing::Message() << c.copies << " copies " << c.period << " dots apart");
    PeriodReading r = ReadPeriod(Row(c.period, c.copies, c.ruleEvery, 1), c.copies, 600);
    DecideWholeDots(&r);
    ExpectWidthOrOpenWithIt(r, static_cast<int>(c.period));
    EXPECT_EQ(r.ok && r.candidates.empty(), c.read) << r.reason;
  }
}

TEST(ReadPeriodTest, ThreeCopiesOverRulesThreeDotsApartAreReadAndTwoGiveNoWrongWidth) {
  // Real rows at 600 dpi. The '"' of a 130-point sheet: two ticks, three
  // copies; once refused with the whole page, and as a row of few copies
  // its comb pairs under a copy's worth of samples even with no rule at
  // all. It is read.
  const RowProfile quote = LoadProfile("liberation_serif_quote_130pt.txt");
  ASSERT_GT(quote.ink.size(), 800u);
  PeriodReading r = ReadPeriod(quote, 3, 541);
  DecideWholeDots(&r);
  ASSERT_TRUE(r.ok && r.candidates.empty()) << r.reason;
  EXPECT_EQ(std::lround(r.period), 221);
  // The "#" of a 180-point sheet: two copies over rules 2 dots apart,
  // whose lone columns pair only at some lags, and the best of those that
  // do, 418, is a dot off. No width is given; candidates, where listed,
  // hold the width.
  const RowProfile hash = LoadProfile("liberation_sans_hash_180pt.txt");
  ASSERT_GT(hash.ink.size(), 800u);
  r = ReadPeriod(hash, 2, 750);
  DecideWholeDots(&r);
  EXPECT_FALSE(r.ok && r.candidates.empty()) << r.period;
  EXPECT_LT(r.confidence, 0.9);
  EXPECT_TRUE(r.candidates.empty() || std::find(r.candidates.begin(), r.candidates.end(), 417) != r.candidates.end())
      << r.reason;
}

TEST(ReadPeriodTest, ABarOfLeaningCopiesIsReadFromItsStartNotFromXZero) {
  // Copies that lean into each other fill every column alike, and the row
  // is read from its ends; but the first copy's ink climbs to the bar's
  // level over a stretch right of x = 0, and the last one falls from it
  // as far past the last advance. Read from x = 0, a URW Gothic Oblique
  // "/" (87 dots, 9 copies) read 88.44: width 88 or 89; from its ends at
  // half its level, 87.33, since the copies pile up more ink where they
  // meet, just where the ends climb and fall. An underscore
  // that reaches its level left of x = 0 (copies that overlap dot for dot
  // both ways) is still read from x = 0.
  auto leaning = [] {  // 9 copies 40 dots apart, each rising over 5..25, level 25..45, falling over 45..65
    RowProfile p = Blank(420);
    for (int k = 0; k < 9; ++k)
      for (int x = 5; x < 65; ++x) {
        const double rise = std::clamp((x + 0.5 - 5) / 20, 0.0, 1.0), fall = std::clamp((65 - x - 0.5) / 20, 0.0, 1.0);
        p.ink[k * 40 + x + p.origin] += static_cast<float>(10 * std::min(rise, fall));
      }
    Hide(&p, 0, 1);
    return p;
  };
  auto underscore = [] {  // ink from -3 to 9 * 40 + 3 dots, even
    RowProfile p = Blank(420);
    for (int x = -3; x < 363; ++x) p.ink[x + p.origin] = 6.f;
    return p;
  };
  struct Case {
    const char* name;
    RowProfile row;
    int copies, pointDots;
    double period, within;  // dots
  };
  const Case cases[] = {
      {"leaning copies", leaning(), 9, 100, 40, 0.15},
      {"URW Gothic Oblique /, 48 pt", LoadProfile("urw_gothic_oblique_slash_48pt.txt"), 9, 200, 87, 0.15},
      {"underscore overhanging x = 0", underscore(), 9, 100, 363.0 / 9, 0.15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.row.ink.size(), 400u);
    PeriodReading r = ReadPeriod(c.row, c.copies, c.pointDots);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_NEAR(r.period, c.period, c.within);
    DecideWholeDots(&r);
    if (c.period == std::round(c.period)) {
      EXPECT_TRUE(r.candidates.empty()) << r.reason;
      EXPECT_EQ(std::lround(r.period), std::lround(c.period));
    }
  }
}

TEST(ReadPeriodTest, ABarWhoseGlyphStopsShortOfItsAdvanceIsNotReadShort) {
  // Six C059 Italic "_" at 72 points, 150 dots each: the glyph sits 8
  // dots left in its cell, the printer clips the first copy at x = 0, and
  // the bar ends at 892 dots, in the open. Read as 892 / 6 it was 148 or
  // 149; nothing in the row says the bar's end is not the advance's.
  const RowProfile p = LoadProfile("c059_italic_underscore_72pt.txt");
  PeriodReading r = ReadPeriod(p, 6, 300);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_LE(r.least, 150);
  EXPECT_GE(r.most, 150);
  EXPECT_GE(r.uncertainty, 1.5);  // no tiny spread: the bearing is unseen
  DecideWholeDots(&r);
  EXPECT_FALSE(r.ok && r.candidates.empty()) << "read " << r.period;
  if (r.ok) EXPECT_NE(std::find(r.candidates.begin(), r.candidates.end(), 150), r.candidates.end()) << r.reason;
  else EXPECT_NE(r.reason.find("between"), std::string::npos) << r.reason;
}

TEST(ReadPeriodTest, DustBeyondTheRowDoesNotLengthenIt) {
  RowProfile p = Row(12, 46);
  p.ink.resize(2400, 0.f);
  p.valid.resize(2400, 1);
  p.ink[1500] = p.ink[1501] = 30.f;  // far off: a speck of dust
  p.ink[600] = 2.f;                  // near, faint: noise
  const PeriodReading r = ReadPeriod(p, 46, 41);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_NEAR(r.period, 12, 0.02);
  EXPECT_LT(r.inkEnd, 560);
}

// A thinned "+" of a 13-point italic: 35 copies 48 dots apart, each a
// 4-dot stem and a hairline bar a tenth as dark as the stem, under the
// ink floor; past the row, maybe dust 40 dots on, across paper or across
// faint ink. The gaps between stems are 44 dots, past the gap limit, but
// only 24 of them are paper. Faint ink that runs on to dust joins it to
// the row as the bar joins the copies: that row may be refused, never
// read at another width.
struct HairlineCase {
  const char* name;
  float bar;          // the bar's ink per column
  float pastTheRow;   // ink from the row's end to the dust (0: paper)
  bool dust;          // a dark speck 40 dots past the row
  bool mayRefuse;     // not read is as good as the period
};

void PrintTo(const HairlineCase& c, std::ostream* os) { *os << c.name; }

RowProfile ThinnedPlus(const HairlineCase& c) {
  RowProfile p = Blank(1900);
  const int copies = 35, period = 48, end = copies * period;
  for (int k = 0; k < copies; ++k) {
    for (int i = 12; i < 36; ++i) p.ink[k * period + i + p.origin] = c.bar;
    for (int i = 22; i < 26; ++i) p.ink[k * period + i + p.origin] = (i == 22 || i == 25) ? 17.6f : 24.4f;
  }
  for (int x = end - 12; x < end + 40; ++x) p.ink[x + p.origin] = std::max(p.ink[x + p.origin], c.pastTheRow);
  if (c.dust) p.ink[end + 40 + p.origin] = p.ink[end + 41 + p.origin] = 20.f;
  return p;
}

class HairlineBetweenStems : public testing::TestWithParam<HairlineCase> {};

TEST_P(HairlineBetweenStems, JoinsTheCopiesButNoDust) {
  const HairlineCase& c = GetParam();
  const PeriodReading r = ReadPeriod(ThinnedPlus(c), 35, 54);
  if (c.mayRefuse && !r.ok) {
    EXPECT_FALSE(r.reason.empty());
    return;
  }
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_NEAR(r.period, 48, 1.0 / 35 + 0.05);
  EXPECT_LT(r.inkEnd, 35 * 48);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HairlineBetweenStems,
    testing::Values(HairlineCase{"ThinnedBar", 2.39f, 0, false, false},
                    HairlineCase{"DustAcrossPaper", 2.39f, 0, true, false},
                    HairlineCase{"DustAcrossFaintInk", 2.39f, 1.5f, true, true}),
    test::CaseName());

struct HiddenCopyCase {
  const char* name;
  int hideFrom, hideTo;  // relative to the hidden copy's place
};

void PrintTo(const HiddenCopyCase& c, std::ostream* os) {
  *os << c.name << ": columns " << c.hideFrom << " to " << c.hideTo << " of the copy hidden";
}

class ACopyUnderARule : public testing::TestWithParam<HiddenCopyCase> {};

TEST_P(ACopyUnderARule, DoesNotEndTheRow) {
  // A "'" three dots wide every 30 dots, 38 copies in 12-point type; a
  // heavy rule over copy 25 leaves one column of it, or none.
  RowProfile p = Blank(1300);
  for (int k = 0; k < 38; ++k)
    for (int i = 12; i < 15; ++i) p.ink[k * 30 + i + p.origin] = 10.f;
  Hide(&p, 25 * 30 + GetParam().hideFrom, 25 * 30 + GetParam().hideTo);
  const PeriodReading r = ReadPeriod(p, 38, 50);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_NEAR(r.period, 30, 1.0 / 38 + 0.05);
  EXPECT_NEAR(r.inkEnd, 37 * 30 + 15, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Rows, ACopyUnderARule,
                         testing::Values(HiddenCopyCase{"OneColumnShows", 5, 13},
                                         HiddenCopyCase{"NoneShows", 8, 16}),
                         test::CaseName());

TEST(ReadPeriodTest, ASpeckBesideARuleAfterTheRowDoesNotLengthenIt) {
  // Wide copies: one column beside a narrow rule cannot be what the rule
  // left of one.
  RowProfile p = Row(25, 46, 46, 1);
  p.ink.resize(1300, 0.f);
  p.valid.resize(1300, 1);
  Hide(&p, 1195, 1197);
  p.ink[1194 + p.origin] = 12.f;
  const PeriodReading r = ReadPeriod(p, 46, 41);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_LT(r.inkEnd, 1160);
}

TEST(ReadPeriodTest, ALongLagTheRulesHideLeavesThePeriodAlone) {
  // The left edge and a rule hide the first copy: first against last
  // pairs nothing.
  RowProfile p = Blank(800);
  for (int k = 0; k < 76; ++k)
    for (int i = 3; i < 5; ++i) p.ink[k * 10 + i + p.origin] = 13.f;
  Hide(&p, 0, 9);
  const PeriodReading r = ReadPeriod(p, 76, 25);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_NEAR(r.period, 10, 0.005);
  EXPECT_GT(r.confidence, 0.8);
}

struct BarEndCase {
  const char* name;
  int copies, endX;        // a "_" whose copies join into one bar to endX
  int maskFrom, maskTo;    // the rules' masks where it ends
  const char* reason;      // empty: read, as `period`
  double period;
};

void PrintTo(const BarEndCase& c, std::ostream* os) {
  *os << c.name << ": " << c.copies << " copies in a bar to x = " << c.endX << ", masked from "
      << c.maskFrom << " to " << c.maskTo;
}

class ABarEndingUnderRules : public testing::TestWithParam<BarEndCase> {};

TEST_P(ABarEndingUnderRules, IsReadAtTheRuleOrNotAtAll) {
  const BarEndCase& c = GetParam();
  RowProfile p = Blank(c.copies * 200 + 400);
  for (int x = 0; x < c.endX; ++x) p.ink[x + p.origin] = 5.f;
  Hide(&p, c.maskFrom, c.maskTo);
  const PeriodReading r = ReadPeriod(p, c.copies, 41);
  EXPECT_EQ(r.reason, c.reason);
  if (!*c.reason) {
    EXPECT_NEAR(r.period, c.period, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ABarEndingUnderRules,
    testing::Values(
        // 10 points: the 4-dot rule of unit 25 and its blurred flank (from
        // 1149) hide the end; the bar runs on to the rule.
        BarEndCase{"AtTheRule", 46, 46 * 25, 1149, 1155, "", 25.0},
        BarEndCase{"InsideTheRule", 46, 46 * 25 + 3, 1149, 1155, "", 25.0},
        // A bar that stops short of the flank ends where it stops.
        BarEndCase{"BeforeTheFlank", 46, 46 * 25 - 2, 1149, 1155, "", 1148.0 / 46},
        // 72 points: the 6-dot rule of unit 180 and the next one's masks
        // join; the bar may end at either, and its glyph's bearings (of a
        // 10-point em, as the row is read) reach a width either side.
        BarEndCase{"JoinedRules", 6, 6 * 181, 1079, 1087,
                   "its end is hidden under the rules of units 180 to 181, and its glyph may stop short of its "
                   "advance or run past it: its width is 179 to 182 dots",
                   0}),
    test::CaseName());

// Rows whose ink is not all the row's copies: what passes for copies at a
// period the glyph does not repeat at, or a row's end that is not its
// copies' end. Each is read at the copies' own period or not at all.
struct MisfitCase {
  const char* name;
  RowProfile (*row)();
  int copies, pointDots;
  double period;        // 0: not read
  const char* reason;   // the start of the reason, where not read
};

void PrintTo(const MisfitCase& c, std::ostream* os) {
  *os << c.name << ": " << c.copies << " copies at " << c.pointDots << " dots a point size";
}

/// 24 copies of a 12-point glyph 40 dots apart, and past them the faint
/// glyphs of a longer neighbouring row 53 dots apart, a tenth as dark,
/// reaching into the band.
RowProfile NeighbourPastTheEnd() {
  RowProfile p = Blank(1400);
  for (int k = 0; k < 24; ++k)
    for (int i = 4; i < 34; ++i) p.ink[k * 40 + i + p.origin] = (i < 10 || i > 27) ? 75.f : 20.f;
  for (int k = 18; k < 24; ++k)
    for (int i = 5; i < 30; ++i) p.ink[k * 53 + i + p.origin] = 7.5f + (i % 3);
  return p;
}

/// A 5-point "`" of 96 copies 7 dots apart, rescaled: each copy is a few
/// pixels, and resampling leaves some at under half the others' ink, the
/// last one among them.
RowProfile ThinCopiesOfSmallType() {
  RowProfile p = Blank(760);
  for (int k = 0; k < 96; ++k) {
    const float level = k == 95 ? 2.6f : 10.f * (0.25f + 0.065f * static_cast<float>((k * 37) % 11));
    p.ink[k * 7 + 2 + p.origin] = level;
    p.ink[k * 7 + 3 + p.origin] = 0.6f * level;
  }
  return p;
}

/// A 5-point "|" of 96 copies 6 dots apart whose first copy's start lies
/// under the rule at x = 0: the first ink that shows is mid-glyph.
RowProfile FirstCopyStartHidden() {
  RowProfile p = Blank(640);
  for (int k = 0; k < 96; ++k) {
    p.ink[k * 6 + 1 + p.origin] = 1.1f;
    p.ink[k * 6 + 2 + p.origin] = 15.5f;
    p.ink[k * 6 + 3 + p.origin] = 10.4f;
  }
  Hide(&p, -2, 2);
  return p;
}

/// A 6-point "_" of 76 copies 15 dots apart on a flatbed whose light
/// falls off along the row: the bar fades from 2.2 to 0.3, so it sinks
/// below the ink floor long before its end.
RowProfile FadingBar() {
  RowProfile p = Blank(1300);
  for (int x = 0; x < 76 * 15; ++x) p.ink[x + p.origin] = 2.2f - 1.9f * x / (76 * 15);
  return p;
}

/// Three specks in six samples of a 129-point row (the fuzzer's).
RowProfile ThreeSpecks() {
  RowProfile p;
  p.ink = {40.f, 0.f, 40.f, 0.f, 40.f, 40.f};
  p.valid.assign(6, 1);
  return p;
}

/// A 24-point row of 19 copies 57.4 dots apart cut off after nine of
/// them, where the sampled band ends: its ink runs to the edge.
RowProfile RowCutShort() {
  RowProfile p = Row(57.4, 19);
  p.ink.resize(505), p.valid.resize(505);
  return p;
}

/// 12 copies 40 dots apart of a glyph of two like stems 20 dots apart
/// ("||"), of which the scan shows only the first 243 dots: what shows
/// repeats every 20 dots, and 12 copies of that fit it.
RowProfile RowRunningOffTheScan() {
  RowProfile p = Blank(600);
  for (int k = 0; k < 12; ++k)
    for (int i = 0; i < 3; ++i) p.ink[k * 40 + 2 + i + p.origin] = p.ink[k * 40 + 22 + i + p.origin] = 20.f;
  Hide(&p, 243, 595);
  return p;
}

/// 76 copies 14.1 dots apart whose last one lies under a rule and its
/// flanks: the ink that shows ends with the copy before it.
RowProfile LastCopyUnderARule() {
  RowProfile p = Row(14.1, 76);
  Hide(&p, 1057, 1068);
  return p;
}

/// A bar of eight joined copies, were it one, that starts 500 dots right
/// of x = 0.
RowProfile BarStartingLate() {
  RowProfile p = Blank(800);
  for (int x = 500; x < 600; ++x) p.ink[x + p.origin] = 5.f;
  return p;
}

/// The same bar on a scan cut short at 700 dots (a crop): the last copy
/// would begin past the scan's edge, where nothing shows, but the copies
/// before it on the paper that shows past the bar.
RowProfile BarStartingLateOnACroppedScan() {
  RowProfile p = Blank(1200);
  for (int x = 500; x < 600; ++x) p.ink[x + p.origin] = 5.f;
  Hide(&p, 700, 1195);
  return p;
}

/// The fuzzer's row (corpus/rows/solid-bar-past-ink): 12 copies of a
/// 44-dot font, samples from x = -1, a byte each as fuzz_rows reads them
/// (the high bit a rule's column, the rest the ink in 127ths of half the
/// font's size). Its ink, from 1 to 56 dots, joins into a bar whose ends
/// carry more ink than its middle, so the ink's measure of the period
/// (5.64 dots) puts the last copy at 63.
RowProfile BarHeavierAtItsEnds() {
  const unsigned char bytes[] = {
      0x00, 0x00, 0x3e, 0x3e, 0x3e, 0x3e, 0x3e, 0x3e, 0x3e, 0x3e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x80, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x3e, 0x3e, 0x11, 0x11, 0x21, 0x09, 0xe8, 0x3e, 0x3e, 0x60, 0xc0, 0x17, 0xf0, 0x3e, 0x3e, 0x3e,
      0x3e, 0x3e, 0x2d, 0x3e, 0x3e, 0x3e, 0x11, 0x11, 0x21, 0x09, 0xe8};
  RowProfile p;
  p.origin = 1;
  for (const unsigned char b : bytes) {
    p.ink.push_back((b & 0x7f) * (44 * 0.5f / 127));
    p.valid.push_back(!(b & 0x80));
  }
  return p;
}

/// The fuzzer's "!" row of a 10-point band, 46 copies 5 dots apart, and
/// a blot past their end as long again that shows no copies.
RowProfile FuzzedCopiesThenABlot() { return test::LoadProfile("exclam_10pt_blot_past_end.txt"); }

/// The same row under a blot that the rules' residue takes for rules: its
/// columns past the copies' end are hidden for 225 dots, and ink beyond
/// them carries the row on as far.
RowProfile FuzzedCopiesThenAHiddenBlot() { return test::LoadProfile("exclam_10pt_blot_hides_row_end.txt"); }

/// The "!" row of a 72-point band, 6 copies 44 dots apart, under a blot
/// the rules' residue takes for rules: its columns over copies 2 to 5
/// are hidden, and the blot's ink past the last copy carries the row on,
/// so that only the first copy and the blot's end show, 240 dots apart.
RowProfile FuzzedBlotOverTheLastCopies() { return test::LoadProfile("exclam_72pt_blot_over_last_copies.txt"); }

/// 46 copies 10 dots apart of a glyph of two like ticks 5 dots apart
/// ('"'): the row repeats every 5 dots too, but all along its ink, which
/// 46 copies span only at 10.
RowProfile TwoTicksHalfAnAdvanceApart() {
  RowProfile p = Blank(520);
  for (int k = 0; k < 46; ++k)
    for (int i = 0; i < 2; ++i) p.ink[k * 10 + 2 + i + p.origin] = p.ink[k * 10 + 7 + i + p.origin] = 20.f;
  return p;
}

class CopiesThatDoNotFitTheInk : public testing::TestWithParam<MisfitCase> {};

TEST_P(CopiesThatDoNotFitTheInk, AreReadAtTheirOwnPeriodOrNotAtAll) {
  const MisfitCase& c = GetParam();
  const PeriodReading r = ReadPeriod(c.row(), c.copies, c.pointDots);
  if (c.period > 0) {
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_NEAR(r.period, c.period, 1.0 / c.copies + 0.05);
    return;
  }
  EXPECT_FALSE(r.ok) << "read " << r.period;
  EXPECT_EQ(r.reason.rfind(c.reason, 0), 0u) << r.reason;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CopiesThatDoNotFitTheInk,
    testing::Values(
        MisfitCase{"FaintNeighbourPastTheEnd", NeighbourPastTheEnd, 24, 79, 40, ""},
        MisfitCase{"ThinLastCopyAmongThinOnes", ThinCopiesOfSmallType, 96, 21, 7, ""},
        MisfitCase{"FirstCopyStartHidden", FirstCopyStartHidden, 96, 20, 6, ""},
        MisfitCase{"LastCopyUnderARule", LastCopyUnderARule, 76, 25, 14.1, ""},
        MisfitCase{"BarFadingAlongTheRow", FadingBar, 76, 25, 0, "its ink runs on past where its bar ends"},
        MisfitCase{"ThreeSpecks", ThreeSpecks, 8, 516, 0, "its ink ends at 6 dots, before the last of 8"},
        MisfitCase{"RowCutShort", RowCutShort, 19, 100, 0, "its ink ends at "},
        MisfitCase{"RowRunningOffTheScan", RowRunningOffTheScan, 12, 100, 0, "its ink runs on where the scan shows nothing"},
        MisfitCase{"BarStartingLate", BarStartingLate, 8, 41, 0, "its ink ends at 600 dots, before the last of 8"},
        MisfitCase{"BarStartingLateOnACroppedScan", BarStartingLateOnACroppedScan, 8, 41, 0,
                   "its ink ends at 600 dots, before the last of 8"},
        MisfitCase{"BarHeavierAtItsEnds", BarHeavierAtItsEnds, 12, 44, 0, "its ink ends at 56 dots, before the last of 12"},
        // Two copies taken for one where ink past the row's end stretches it.
        MisfitCase{"FuzzedCopiesThenABlot", FuzzedCopiesThenABlot, 46, 41, 0, "its copies repeat as alike at 4.99"},
        MisfitCase{"FuzzedCopiesThenAHiddenBlot", FuzzedCopiesThenAHiddenBlot, 46, 41, 0,
                   "its copies repeat as alike at 4.99"},
        // Copies compared only across a hidden expanse that could hold more.
        MisfitCase{"FuzzedBlotOverTheLastCopies", FuzzedBlotOverTheLastCopies, 6, 300, 0,
                   "its copies 48.01 dots apart are compared only across columns hidden"},
        MisfitCase{"TwoTicksHalfAnAdvanceApart", TwoTicksHalfAnAdvanceApart, 46, 41, 10, ""}),
    test::CaseName());

TEST(DecideWholeDotsTest, AWidthUnderADotIsNotRead) {
  // Thin blots over a 36-point row's start were read as copies 0.50 dots
  // apart, and as a bar of 1 dot bounded by -0.38 and 2.12: the rows
  // offered 0 among their widths. No character is 0 dots wide, and ink
  // read as copies under a dot apart is no row's.
  struct Case {
    double period, least, most;
    const char* reason;
  };
  for (const Case& c : {Case{0.50, 0.30, 1.60, "under a whole dot"}, Case{0.50, 0, 0, "under a whole dot"},
                        Case{0.97, 0, 0, "under a whole dot"},
                        Case{1.00, -0.375, 2.125, "only between -0.38 and 2.12"}}) {
    SCOPED_TRACE(c.period);
    PeriodReading r;
    r.ok = true, r.period = c.period, r.least = c.least, r.most = c.most;
    r.confidence = 0.5, r.uncertainty = 0.01;
    DecideWholeDots(&r);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.candidates.empty());
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
  }
}

}  // namespace
}  // namespace glyfrule
