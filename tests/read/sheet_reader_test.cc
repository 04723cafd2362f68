// Whole pages drawn with known widths, degraded as scans, read back.
#include "read/job_reader.h"
#include "read/sheet_reader.h"
#include "read/space_reading.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "read/copy_fold.h"
#include "read/profile_file.h"
#include "read/space_reading.h"
#include "read/synthetic_sheet.h"
#include "read/whole_dots.h"
#include "setup/derive_metrics.h"
#include "support/case_names.h"

namespace glyfrule {
namespace {

struct Job {
  JobSettings settings;
  GridMetrics metrics;
  std::map<int, int> widths;
  std::vector<PageRange> pages;
};

Job MakeJob(int points, bool firstPageOnly = false) {
  Job j;
  j.settings.pointSize = static_cast<uint16_t>(points);
  j.settings.firstPageOnly = firstPageOnly;
  j.metrics = DeriveMetrics(j.settings);
  j.widths = test::SyntheticWidths(j.metrics);
  j.pages = PrintedPages(j.settings, j.metrics);
  return j;
}

/// Reads `pix` as the job's pages; returns the error, empty on success.
std::string Read(const Job& job, const std::vector<PIX*>& pix, SheetReading* out) {
  std::vector<InkImage> images(pix.size());
  std::vector<const InkImage*> pointers;
  std::string error;
  for (size_t i = 0; i < pix.size(); ++i) {
    if (!MakeInkImage(pix[i], &images[i], &error)) return error;
    pointers.push_back(&images[i]);
  }
  return ReadSheet(pointers, job.settings, out, &error) ? "" : error;
}

struct ScanCase {
  const char* name;
  int points;
  int zoom;  ///< pixels per dot: 1 is a 300-dpi scan, 2 a 600-dpi one
  test::Degradation degradation;
};

void PrintTo(const ScanCase& c, std::ostream* os) {
  const test::Degradation& d = c.degradation;
  *os << c.name << ": " << c.points << " points at " << 300 * c.zoom << " dpi, turned "
      << d.degrees << " degrees, scaled " << d.scale << ", blur " << d.blur << ", noise "
      << d.noise << ", JPEG quality " << d.jpegQuality;
}

class ReadsEveryWidth : public testing::TestWithParam<ScanCase> {};

TEST_P(ReadsEveryWidth, FirstPage) {
  const ScanCase& c = GetParam();
  const Job job = MakeJob(c.points, true);
  PixOwner sheet = test::DrawSheet(job.metrics, job.pages[0], c.zoom, job.widths);
  PixOwner scan = test::Degrade(sheet.get(), c.degradation);
  SheetReading reading;
  ASSERT_EQ(Read(job, {scan.get()}, &reading), "");
  ASSERT_EQ(reading.characters.size(), job.pages[0].lastChar - job.pages[0].firstChar + 1u);
  for (const CharacterReading& r : reading.characters) {
    ASSERT_TRUE(r.ok) << "code " << int(r.code) << ": " << r.reason;
    EXPECT_EQ(r.widthDots, job.widths.at(r.code)) << "code " << int(r.code) << " estimate " << r.estimate;
    EXPECT_NEAR(r.estimate, job.widths.at(r.code), 1.0 / job.metrics.rowLength + 0.05)
        << "code " << int(r.code);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scans, ReadsEveryWidth,
    testing::Values(ScanCase{"10pt_clean", 10, 1, {}},
                    ScanCase{"6pt_turned_1_5deg", 6, 1, {1.5, 1.01, 1, 6, 75}},
                    ScanCase{"12pt_600dpi_turned_back_2deg", 12, 2, {-2.0, 0.985, 1, 8, 75}},
                    ScanCase{"24pt_turned_0_7deg_no_jpeg", 24, 1, {0.7, 1.02, 1, 4, 0}},
                    ScanCase{"48pt_turned_back_1_2deg", 48, 1, {-1.2, 0.99, 1, 6, 75}},
                    // On what lies around the paper: a black band down the
                    // left alone, and the lid left open, turned and noisy.
                    ScanCase{"11pt_black_band_down_the_left", 11, 1, {0, 1, 0, 0, 0, 0, {{0, 0, 0, 90}, 0, 0}}},
                    ScanCase{"22pt_lid_open_turned_0_5deg_noisy", 22, 1,
                             {0.5, 1, 1, 6, 0, 0, {{150, 120, 150, 120}, 20, 0}}},
                    ScanCase{"14pt_600dpi_on_a_grained_desk_turned_back_1deg", 14, 2,
                             {-1, 1, 1, 5, 75, 0, {{0, 200, 260, 0}, 100, 40}}}),
    test::CaseName());

TEST(ReadSheetTest, RulesFourDotsApartUnderBlurGiveNoWrongWidth) {
  // 96 points at 600 dpi, turned and blurred: the rules' flanks leave one
  // column between masks. Reading the copies through the flanks instead
  // favours spacings that are multiples of the rules' (the flanks' error
  // repeats with them) and once read the 122-dot "!" as 120 at 0.96. So
  // the flanks are read only where the clear columns cannot compare the
  // copies at all; each row of glyphs here is such a row, and reads.
  const Job job = MakeJob(96, true);
  PixOwner sheet = test::DrawSheet(job.metrics, job.pages[0], 2, job.widths);
  PixOwner scan = test::Degrade(sheet.get(), {0.8, 1.0, 1, 6, 75});
  SheetReading reading;
  ASSERT_EQ(Read(job, {scan.get()}, &reading), "");
  ASSERT_FALSE(reading.characters.empty());
  for (const CharacterReading& r : reading.characters) {
    const int truth = job.widths.at(r.code);
    if (r.code != kFirstCode) {
      EXPECT_TRUE(r.widthGiven()) << "code " << int(r.code) << ": " << r.reason;
    }
    if (r.widthGiven()) {
      EXPECT_EQ(r.widthDots, truth) << "code " << int(r.code);
    } else if (!r.candidates.empty()) {  // left open, the truth among them
      EXPECT_NE(std::find(r.candidates.begin(), r.candidates.end(), truth), r.candidates.end())
          << "code " << int(r.code) << ": " << r.reason;
    }
  }
}

TEST(ReadSheetTest, ReadsABarWhoseBandTookInTheNextRowsAccentTops) {
  // A bold "_" over a row of "`" whose tops reach up near it, paper
  // between: the line a hair fainter than the rest lay under the tops,
  // the bar's band took them in, and the row read the accents' spacing.
  const Job job = MakeJob(24);
  const auto page = std::find_if(job.pages.begin(), job.pages.end(),
                                 [](const PageRange& p) { return p.firstChar <= '_' && p.lastChar > '_'; });
  ASSERT_NE(page, job.pages.end());
  const GridMetrics& m = job.metrics;
  const int k = '_' - page->firstChar + 1, pd = m.pointDots;
  std::vector<PixOwner> sheets;
  for (const PageRange& p : job.pages) sheets.push_back(test::DrawSheet(m, p, 1, job.widths));
  PIX* sheet = sheets[page - job.pages.begin()].get();
  // Where RowBands looks for the line between the rows: halfway between
  // the bar's row 0.34 em below its baseline and the accents' 0.82 em
  // above theirs. The tops stand in the middle of that, each copy's a few
  // dots wide; a speck too faint to be a stroke darkens every line above
  // them, at the right end of the line, clear of the rows.
  const int between = (RowY(m, k) + RowY(m, k + 1)) / 2 + static_cast<int>(std::lround((0.34 - 0.82) / 2 * pd));
  const int grave = job.widths.at('`');
  for (int i = 0; i < m.rowLength; ++i)
    pixRasterop(sheet, test::kSheetOriginX + i * grave + grave / 2, test::kSheetOriginY + between - 2, 6, 5,
                PIX_CLR, nullptr, 0, 0);
  for (int y = RowY(m, k) + pd / 10 + pd / 20 + 2; y < between - 3; ++y)
    for (int x = 2380; x < 2384; ++x) pixSetPixel(sheet, test::kSheetOriginX + x, test::kSheetOriginY + y, 180);
  std::vector<PIX*> pix;
  for (const PixOwner& p : sheets) pix.push_back(p.get());
  SheetReading reading;
  ASSERT_EQ(Read(job, pix, &reading), "");
  const auto bar = std::find_if(reading.characters.begin(), reading.characters.end(),
                                [](const CharacterReading& c) { return c.code == '_'; });
  ASSERT_NE(bar, reading.characters.end());
  ASSERT_TRUE(bar->widthGiven()) << bar->reason;
  EXPECT_EQ(bar->widthDots, job.widths.at('_'));
  for (const CharacterReading& r : reading.characters) {  // the accents' row among them
    if (r.widthGiven()) {
      EXPECT_EQ(r.widthDots, job.widths.at(r.code)) << "code " << int(r.code);
    }
  }
}

/// The 12-point job's three pages, clean.
std::vector<PixOwner> Pages(const Job& job) {
  std::vector<PixOwner> pages;
  for (const PageRange& p : job.pages) pages.push_back(test::DrawSheet(job.metrics, p, 1, job.widths));
  return pages;
}

/// Each page's failure, "" where it was read.
std::vector<std::string> Failures(const SheetReading& reading) {
  std::vector<std::string> f;
  for (const PageReading& p : reading.pages) f.push_back(p.usable ? "" : p.failure);
  return f;
}

TEST(ReadSheetTest, APageThatDoesNotFitTheJobLosesOnlyItsOwnCharacters) {
  const Job twelve = MakeJob(12);
  std::vector<PixOwner> pages = Pages(twelve);
  const std::string shorter =
      "11 character rows; page 2 of -P=12 holds 42 (pages missing, repeated or out of order?)";
  const std::string longer =
      "42 character rows; page 3 of -P=12 holds 11 (pages missing, repeated or out of order?)";
  struct Case {
    std::vector<int> given;
    std::vector<std::string> failures;
    int unread;
  };
  // Pages missing, out of order, repeated: the rows each page shows tell.
  for (const Case& c : {Case{{0, 1}, {"", ""}, 11},
                        Case{{0, 2, 1}, {"", shorter, longer}, 53},
                        Case{{2, 2, 2}, {"11 character rows; page 1 of -P=12 holds 42 (pages missing, "
                                         "repeated or out of order?)",
                                         shorter, ""},
                             84}}) {
    std::vector<PIX*> given;
    for (int i : c.given) given.push_back(pages[i].get());
    SheetReading reading;
    ASSERT_EQ(Read(twelve, given, &reading), "");
    EXPECT_EQ(Failures(reading), c.failures);
    EXPECT_EQ(reading.characters.size(), 95u);
    EXPECT_EQ(reading.unread(), c.unread);
  }
  SheetReading reading;
  // A sheet printed at 12 points read with the default options.
  const Job ten = MakeJob(10, true);
  EXPECT_EQ(Read(ten, {pages[0].get()}, &reading), "page 1: the ruler's units are 38 dots apart; -P=10 prints 46");
  // The same ruler, other units: -C=40 prints 60 units of 40 dots.
  Job forty = MakeJob(12, true);
  forty.settings.rowLength = 40;
  forty.metrics = DeriveMetrics(forty.settings);
  EXPECT_EQ(Read(forty, {pages[0].get()}, &reading),
            "page 1: the ruler's units are 38 dots apart; -C=40 prints 40");
}

/// `sheet` (zoom 1) with the glyph ink of row `k` taken off between the
/// rules, as a scan that lost faint type shows it.
void EraseRow(const Job& job, int k, PIX* sheet) {
  const int baseline = test::kSheetOriginY + RowY(job.metrics, static_cast<unsigned>(k));
  const int top = baseline - job.metrics.pointDots, bottom = baseline + job.metrics.pointDots / 3;
  for (int x = 0; x < static_cast<int>(pixGetWidth(sheet)); ++x) {
    l_uint32 rule = 255;
    pixGetPixel(sheet, x, test::kSheetOriginY + 2, &rule);  // above the rows, only rules ink
    if (rule < 128) continue;
    for (int y = top; y <= bottom; ++y) pixSetPixel(sheet, x, y, 255);
  }
}

TEST(ReadSheetTest, APageWhoseInkTheScanLostIsReadRowByRow) {
  // Blank rows at the foot of a page are a shorter page's, which prints
  // every row it holds; blank rows among inked ones as well say the scan
  // lost the ink (a thinned 4-point light face), and once refused a
  // one-page job whole.
  const Job job = MakeJob(12, true);
  for (const bool interiorLost : {false, true}) {
    PixOwner sheet = test::DrawSheet(job.metrics, job.pages[0], 1, job.widths);
    for (int k = 26; k <= 42; ++k) EraseRow(job, k, sheet.get());
    if (interiorLost)
      for (const int k : {5, 9, 13}) EraseRow(job, k, sheet.get());
    SheetReading reading;
    if (!interiorLost) {
      EXPECT_EQ(Read(job, {sheet.get()}, &reading),
                "page 1: 25 character rows; page 1 of -P=12 holds 42 (pages missing, repeated or out of order?)");
      continue;
    }
    ASSERT_EQ(Read(job, {sheet.get()}, &reading), "");
    int blank = 0;
    for (const CharacterReading& r : reading.characters) {
      if (r.widthGiven()) {
        EXPECT_EQ(r.widthDots, job.widths.at(r.code)) << "code " << int(r.code);
      }
      if (r.reason == "the row is blank") ++blank;
    }
    EXPECT_EQ(blank, 3 + 17);
  }
}

TEST(ReadSheetTest, RefusesAPageWithoutAGrid) {
  const Job job = MakeJob(10, true);
  PixOwner blank(pixCreate(2550, 3300, 8));
  pixSetAll(blank.get());
  SheetReading reading;
  EXPECT_EQ(Read(job, {blank.get()}, &reading), "page 1: no ruler grid found");
  PixOwner text(pixCopy(nullptr, blank.get()));
  pixRasterop(text.get(), 200, 300, 1500, 40, PIX_CLR, nullptr, 0, 0);  // a line of "text"
  EXPECT_EQ(Read(job, {text.get()}, &reading), "page 1: no ruler grid found");
}

TEST(ReadSheetTest, ReadsAScanBelowTwoHundredDpiAsTooCoarse) {
  const Job job = MakeJob(10, true);
  PixOwner sheet = test::DrawSheet(job.metrics, job.pages[0], 1, job.widths);
  PixOwner coarse(pixScale(sheet.get(), 0.5f, 0.5f));
  SheetReading reading;
  const std::string error = Read(job, {coarse.get()}, &reading);
  EXPECT_EQ(error, "page 1: scanned at about 150 dpi; reading needs 200 dpi or more");
}


/// Appends the kWholeDotJobRows rows of a whole-dot job beside the row a
/// test is about: widths 10, 11, ..., each read `off` dots past its whole
/// dot to within `uncertainty`.
void AddWholeDotRows(double off, double uncertainty, std::vector<CharacterReading>* chars) {
  for (int k = 0; k < kWholeDotJobRows; ++k) {
    CharacterReading r;
    r.code = static_cast<uint8_t>(kFirstCode + 1 + k);
    r.ok = true;
    r.estimate = 10 + k + off;
    r.widthDots = 10 + k;
    r.uncertainty = uncertainty;
    r.confidence = 0.99;
    chars->push_back(r);
  }
}

struct WholeDotCase {
  const char* name;
  double estimate;     ///< the space's
  int rowLength;       ///< its row's copies
  bool read;           ///< its width stands (open or not)
  std::vector<int> candidates;
  double rowOff = 0.01;          ///< dots every other row reads past its whole dot
  double rowUncertainty = 0.02;  ///< theirs, dots
};

void PrintTo(const WholeDotCase& c, std::ostream* os) { *os << c.name; }

class WholeDotSpaceTest : public testing::TestWithParam<WholeDotCase> {};

TEST_P(WholeDotSpaceTest, HoldsTheSpaceToWhereItsMarkStands) {
  // Twenty rows of a whole-dot job, and a space read from its end mark:
  // at 4 points a rule's edge 5 dots off a whole-dot place once passed
  // for the mark (7 for 10).
  const WholeDotCase& c = GetParam();
  std::vector<CharacterReading> chars;
  CharacterReading space;
  space.code = kFirstCode;
  space.ok = true;
  space.estimate = c.estimate;
  space.widthDots = static_cast<int>(std::lround(c.estimate));
  space.uncertainty = kSpaceMarkDots / c.rowLength;
  space.confidence = kSpaceConfidence;
  chars.push_back(space);
  AddWholeDotRows(c.rowOff, c.rowUncertainty, &chars);
  CheckWholeDotSteps(&chars);
  EXPECT_EQ(chars[0].ok, c.read) << chars[0].reason;
  EXPECT_EQ(chars[0].candidates, c.candidates);
  for (size_t k = 1; k < chars.size(); ++k) EXPECT_TRUE(chars[k].widthGiven());
}

INSTANTIATE_TEST_SUITE_P(
    Spaces, WholeDotSpaceTest,
    testing::Values(WholeDotCase{"mark_on_its_place", 10.004, 120, true, {}},
                    WholeDotCase{"mark_a_rule_edge_5_dots_off", 6.958, 120, false, {}},
                    WholeDotCase{"mark_2_dots_off_in_long_rows", 10.017, 120, true, {}},
                    WholeDotCase{"mark_a_dot_off_in_short_rows", 64.167, 6, true, {}},
                    WholeDotCase{"mark_near_the_half_in_short_rows", 64.42, 6, true, {64, 65}},
                    // A monospaced font whose rows all read 10.03 to a
                    // few thousandths moves by fractions: so does its mark.
                    WholeDotCase{"mark_of_a_printer_that_moves_by_fractions", 10.033, 120, true, {}, 0.03, 0.004}),
    test::CaseName());

struct BoundedBarCase {
  const char* name;
  double least, most;  ///< the bar's bounds, dots
  bool fractional;     ///< the other rows read off whole dots
  bool given;          ///< its width comes out given
  std::vector<int> candidates;
};

void PrintTo(const BoundedBarCase& c, std::ostream* os) { *os << c.name; }

class BoundedBarTest : public testing::TestWithParam<BoundedBarCase> {};

TEST_P(BoundedBarTest, KeepsTheWholeDotsWithinItsBoundsInAWholeDotJob) {
  // A "_" whose end bounds its width between two roundings, beside twenty
  // rows that read on whole dots (or a quarter off them).
  const BoundedBarCase& c = GetParam();
  std::vector<CharacterReading> chars;
  CharacterReading bar;
  bar.code = '_';
  bar.estimate = (c.least + c.most) / 2;
  bar.least = c.least, bar.most = c.most;
  bar.confidence = 0.5;
  PeriodReading pr;
  pr.ok = true, pr.period = bar.estimate, pr.least = c.least, pr.most = c.most, pr.uncertainty = 1;
  DecideWholeDots(&pr);
  bar.ok = pr.ok, bar.candidates = pr.candidates, bar.reason = pr.reason;
  chars.push_back(bar);
  AddWholeDotRows(c.fractional ? 0.25 : 0.01, 0.02, &chars);
  CheckWholeDotSteps(&chars);
  EXPECT_EQ(chars[0].widthGiven(), c.given) << chars[0].reason;
  EXPECT_EQ(chars[0].candidates, c.candidates) << chars[0].reason;
}

INSTANTIATE_TEST_SUITE_P(
    Bars, BoundedBarTest,
    testing::Values(
        // 19 points under a heavy rule: 40 lies within, 41 only rounds in.
        BoundedBarCase{"one_whole_dot_within", 39.66, 40.58, false, true, {}},
        BoundedBarCase{"one_whole_dot_within_by_fractions", 39.66, 40.58, true, false, {40, 41}},
        BoundedBarCase{"three_whole_dots_within", 89.4, 92.3, false, false, {90, 91, 92}},
        // 72 points, six copies: too many to list, either way.
        BoundedBarCase{"seven_whole_dots_within", 145.58, 152.75, false, false, {}}),
    test::CaseName());

}  // namespace
}  // namespace glyfrule
