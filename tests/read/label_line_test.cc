// The label line: the parse of what the OCR reads, and the OCR itself on
// pages that glyfrule printed and glyfrule-render played, scanned or
// not, and on the calibration pages of an independent printer.
#include "read/label_line.h"

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/process.h"
#include "options/parse_command_line.h"
#include "read/image_input.h"
#include "read/job_reader.h"
#include "read/registration.h"
#include "read/synthetic_photo.h"
#include "read/synthetic_sheet.h"
#include "setup/derive_metrics.h"
#include "setup/font_select.h"
#include "setup/grid_layout.h"
#include "support/test_files.h"

namespace glyfrule {
namespace {

/// A job as glyfrule takes it, and what its pages' label lines say.
struct Job {
  JobSettings settings;  ///< labelText with the style suffixes
  GridMetrics metrics;
};

Job JobOf(const std::vector<std::string>& args) {
  Job job;
  for (const std::string& a : args) ParseArgument(a, &job.settings);
  BuildFontSelect(&job.settings);
  job.metrics = DeriveMetrics(job.settings);
  return job;
}

/// A label's letters and digits: the OCR may set a blank after a style
/// suffix's dot, or lose the dot on a noisy scan, and the label's blanks
/// and stops are no one's contract; its words are.
std::string Letters(std::string s) {
  std::erase_if(s, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
  return s;
}

// --- The parse ---

TEST(ParseLabelLine, ReadsEveryJobsLineAsPrinted) {
  const std::vector<std::vector<std::string>> jobs = {
      {"Times", "/P=12"}, {"/P=4"}, {"CG Times", "/P=72", "/B", "/I"}, {"Garamond", "/P=12", "/C=40"},
      {"10 Points, 46 chars/line.", "/P=24"},  // the label's own words do not fool the parse
      {"/P=218"}, {"/P=1", "/C=2400"}};
  for (const auto& args : jobs) {
    const Job job = JobOf(args);
    for (int k = 1; k <= job.metrics.pageCount; ++k) {
      const std::string text = LabelLineText(job.settings, job.metrics, static_cast<uint8_t>(k));
      PageLabel label;
      std::string error;
      ASSERT_TRUE(ParseLabelLine({text, {}, {}}, &label, &error)) << text << ": " << error;
      EXPECT_TRUE(label.found);
      EXPECT_EQ(label.page, k);
      EXPECT_EQ(label.pageCount, job.metrics.pageCount);
      EXPECT_EQ(label.pointSize, job.settings.pointSize);
      EXPECT_EQ(label.rowLength, job.metrics.rowLength);
      EXPECT_EQ(label.label, job.settings.labelText);
      EXPECT_EQ(label.confidence, 1.0);
    }
  }
}

struct ParseCase {
  const char* name;
  std::string text;
  std::string error;  ///< empty: it parses, as page 2 of 3 of 12 points, 30 per row
};

class ParseCases : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCases, ReadsOrSaysWhyNot) {
  PageLabel label;
  std::string error;
  const bool ok = ParseLabelLine({GetParam().text, {}, {}}, &label, &error);
  if (GetParam().error.empty()) {
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(label.page, 2);
    EXPECT_EQ(label.pageCount, 3);
    EXPECT_EQ(label.pointSize, 12);
    EXPECT_EQ(label.rowLength, 30);
    EXPECT_EQ(label.label, "Times");
  } else {
    EXPECT_FALSE(ok);
    EXPECT_FALSE(label.found);
    EXPECT_EQ(error, GetParam().error);
  }
}

const std::string kTail = " chars/line.  Character widths in dots (300/inch). ";

// What the OCR makes of a line: blanks gained and lost, a letter for a
// digit, a speck at the end.
INSTANTIATE_TEST_SUITE_P(
    Ocr, ParseCases,
    testing::Values(
        ParseCase{"clean", "Times 12 Points, 30" + kTail + "2/3", ""},
        ParseCase{"blanks_round_the_slash", "Times 12 Points, 30" + kTail + "2 / 3", ""},
        ParseCase{"speck_after_it", "Times  12 Points, 30" + kTail + "2/3 .'", ""},
        ParseCase{"fixed_words_misread", "Times 12 Polnts. 30 chars/lime, Charaoter widths in dots (30O/inch). 2/3",
                  ""},
        ParseCase{"no_page_number", "Times 12 Points, 30" + kTail,
                  "the label line reads \"Times 12 Points, 30 chars/line. Character widths in dots (300/inch)\": "
                  "no page number \"k/n\" at its end"},
        ParseCase{"letter_for_a_digit_in_the_page", "Times 12 Points, 30" + kTail + "2/S",
                  "the label line reads \"Times 12 Points, 30 chars/line. Character widths in dots (300/inch). "
                  "2/S\": the page number \"2/S\" is not plain digits"},
        ParseCase{"letter_for_a_digit_in_the_size", "Times l2 Points, 30" + kTail + "2/3",
                  "the label line reads \"Times l2 Points, 30 chars/line. Character widths in dots (300/inch). "
                  "2/3\": the point size \"l2\" is not plain digits"},
        ParseCase{"letter_for_a_digit_in_the_row", "Times 12 Points, 3O" + kTail + "2/3",
                  "the label line reads \"Times 12 Points, 3O chars/line. Character widths in dots (300/inch). "
                  "2/3\": the row length \"3O\" is not plain digits"},
        ParseCase{"page_count_of_another_size", "Times 12 Points, 30" + kTail + "2/8",
                  "the label line reads \"Times 12 Points, 30 chars/line. Character widths in dots (300/inch). "
                  "2/8\": 8 pages, but a 12-point job prints 3"},
        ParseCase{"page_past_the_count", "Times 12 Points, 30" + kTail + "4/3",
                  "the label line reads \"Times 12 Points, 30 chars/line. Character widths in dots (300/inch). "
                  "4/3\": page 4 of 3"},
        ParseCase{"page_zero", "Times 12 Points, 30" + kTail + "0/3",
                  "the label line reads \"Times 12 Points, 30 chars/line. Character widths in dots (300/inch). "
                  "0/3\": page 0 of 3"},
        ParseCase{"size_out_of_range", "Times 219 Points, 30" + kTail + "1/24",
                  "the label line reads \"Times 219 Points, 30 chars/line. Character widths in dots (300/inch). "
                  "1/24\": 219 points is not a size glyfrule prints"},
        ParseCase{"fixed_words_lost", "Times 12 Pts 30 chars 2/3",
                  "the label line reads \"Times 12 Pts 30 chars 2/3\": no \"Points,\" and \"chars/line.\" in it"},
        ParseCase{"tail_cut_off", "Times 12 Points, 30 chars/line. Character 2/3",
                  "the label line reads \"Times 12 Points, 30 chars/line. Character 2/3\": \"Character widths in "
                  "dots (300/inch).\" does not follow \"chars/line.\""},
        ParseCase{"nothing", " \n ", "the label line shows no text"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseLabelLine, RefusesADigitTheOcrWasUnsureOf) {
  const std::string text = "Times 12 Points, 30" + kTail + "2/3";
  std::vector<float> confidence(text.size(), 0.97f);
  PageLabel label;
  std::string error;
  ASSERT_TRUE(ParseLabelLine({text, confidence, {}}, &label, &error)) << error;
  EXPECT_FLOAT_EQ(label.confidence, 0.97f);
  // Unsure of the label's letters: no matter. Of the page's digit: refused.
  confidence[0] = 0.2f;
  EXPECT_TRUE(ParseLabelLine({text, confidence, {}}, &label, &error));
  confidence[text.size() - 3] = 0.41f;
  EXPECT_FALSE(ParseLabelLine({text, confidence, {}}, &label, &error));
  EXPECT_FALSE(label.found);
  EXPECT_EQ(error.substr(error.find("\": ")), "\": the OCR is unsure of a digit (confidence 0.41)");
}

// --- From the label to the job ---

TEST(JobFromLabel, GivesTheGridThatWasPrintedAtEverySize) {
  // The label gives the row length; the job it names must make the grid
  // that glyfrule chose for itself, named as glyfrule was run.
  for (int p = static_cast<int>(kMinPointSize); p <= static_cast<int>(kMaxPointSize); ++p) {
    const Job job = JobOf({"Times", "/B", "/P=" + std::to_string(p)});
    PageLabel label;
    std::string error;
    ASSERT_TRUE(ParseLabelLine({LabelLineText(job.settings, job.metrics, 1), {}, {}}, &label, &error)) << error;
    EXPECT_EQ(label.label, "Times.Bold");
    const JobSettings read = JobFromLabel(label, false);
    const GridMetrics m = DeriveMetrics(read);
    EXPECT_EQ(read.pointSize, p);
    EXPECT_EQ(read.rowLength, 0) << p;  // the point size gives it
    EXPECT_EQ(m.pointDots, job.metrics.pointDots) << p;
    EXPECT_EQ(m.rowLength, job.metrics.rowLength) << p;
    EXPECT_EQ(m.rulerTop, job.metrics.rulerTop) << p;
    EXPECT_EQ(m.lineHeight, job.metrics.lineHeight) << p;
    EXPECT_EQ(m.rowsPerPage, job.metrics.rowsPerPage) << p;
    EXPECT_EQ(m.pageCount, job.metrics.pageCount) << p;
    EXPECT_EQ(label.pageCount, job.metrics.pageCount) << p;
  }
}

// --- The OCR, on pages ---

/// A temporary folder for rendered pages, removed at the end.
class RenderedPages : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    setMsgSeverity(L_SEVERITY_NONE);
    char dir[] = "/tmp/label_line.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  /// Every page of the job glyfrule prints for `args`, as glyfrule-render
  /// plays it at `dpi`.
  static std::vector<PixOwner> Render(const std::vector<std::string>& args, int dpi) {
    std::vector<PixOwner> pages;
    const test::Outcome job = test::RunProgram(GLYFRULE_BIN, args);
    EXPECT_EQ(job.status, 0) << job.err;
    const std::string pcl = dir_ + "/job.pcl", prefix = dir_ + "/page";
    std::ofstream(pcl, std::ios::binary) << job.out;
    std::system(("rm -f '" + prefix + "'-*.png").c_str());
    const test::Outcome r = test::RunProgram(
        RENDER_BIN, {"--font=Liberation Serif", "--dpi=" + std::to_string(dpi), "-o", prefix, pcl});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string error;
    for (int k = 1; access((prefix + "-" + std::to_string(k) + ".png").c_str(), F_OK) == 0; ++k) {
      const std::string path = prefix + "-" + std::to_string(k) + ".png";
      EXPECT_TRUE(DecodeImagePages(path, test::ReadFileBytes(path), &pages, &error)) << error;
    }
    return pages;
  }

  static std::string dir_;
};

std::string RenderedPages::dir_;

/// How far a test moves the rough frame off, in sheet dots.
struct FrameError {
  double x = 0, y = 0;
};

/// The label of `page` as a scanner would give it, read through the
/// rough frame of the grid's sighting.
bool ReadScanned(PIX* page, const test::Degradation& scan, FrameError off, PageLabel* label,
                 std::string* error) {
  PixOwner scanned = test::Degrade(page, scan);
  InkImage img;
  GridSighting sighting;
  if (!MakeInkImage(scanned.get(), &img, error) || !SightGrid(img, &sighting, error)) return false;
  DotFrame f = sighting.Rough();
  f.ox += off.x * f.xx + off.y * f.yx, f.oy += off.x * f.xy + off.y * f.yy;
  return ReadPageLabel(img, f, label, error);
}

void ExpectLabelOf(const Job& job, int page, const PageLabel& label) {
  EXPECT_TRUE(label.found);
  EXPECT_EQ(label.page, page) << label.text;
  EXPECT_EQ(label.pageCount, job.metrics.pageCount) << label.text;
  EXPECT_EQ(label.pointSize, job.settings.pointSize) << label.text;
  EXPECT_EQ(label.rowLength, job.metrics.rowLength) << label.text;
  EXPECT_EQ(Letters(label.label), Letters(job.settings.labelText)) << label.text;
}

struct PageCase {
  const char* name;
  std::vector<std::string> args;
  int dpi;
  test::Degradation scan;
  FrameError off;
};

class LabelPages : public RenderedPages, public testing::WithParamInterface<PageCase> {};

TEST_P(LabelPages, ReadsEveryPage) {
  const PageCase& c = GetParam();
  const Job job = JobOf(c.args);
  const std::vector<PixOwner> pages = Render(c.args, c.dpi);
  ASSERT_FALSE(pages.empty());
  for (size_t k = 0; k < pages.size(); ++k) {
    PageLabel label;
    std::string error;
    EXPECT_TRUE(ReadScanned(pages[k].get(), c.scan, c.off, &label, &error))
        << "page " << k + 1 << ": " << error;
    ExpectLabelOf(job, static_cast<int>(k) + 1, label);
  }
}

// {degrees, scale, blur, noise, jpegQuality}
INSTANTIATE_TEST_SUITE_P(
    Jobs, LabelPages,
    testing::Values(
        PageCase{"p12_every_page", {"Times", "/P=12"}, 300, {}, {}},
        PageCase{"p4_no_label_600dpi_turned", {"/P=4", "/D"}, 600, {0.7, 1, 0, 8, 0}, {}},
        PageCase{"p24_bold_italic_every_page_scanned", {"Liberation Serif", "/P=24", "/B", "/I"}, 300,
                 {-1.2, 1, 1, 10, 0}, {}},
        PageCase{"p72_blanks_600dpi_jpeg", {"A  Label with   blanks", "/P=72", "/D"}, 600,
                 {1.5, 1, 1, 6, 50}, {}},
        PageCase{"c40_at_400dpi", {"Garamond No. 2", "/P=12", "/C=40", "/D", "/I"}, 600,
                 {-0.4, 0.667, 0, 8, 0}, {}},
        // As sightings were seen to be off: a rule a few units in taken for
        // the left edge, and the rules' ends some 50 dots out.
        PageCase{"rough_frame_off_in_x_and_up", {"Times", "/P=48", "/D"}, 300, {0.9, 1, 0, 6, 0}, {90, -50}},
        PageCase{"rough_frame_off_down", {"Times", "/P=8", "/D"}, 300, {-0.6, 1, 0, 6, 0}, {0, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnreadCase {
  const char* name;
  std::vector<std::string> args;
  int keepRows;       ///< pixel rows of the page the scanner saw; 0 all
  std::string error;  ///< how the error ends
};

class UnreadPages : public RenderedPages, public testing::WithParamInterface<UnreadCase> {};

TEST_P(UnreadPages, SayWhy) {
  std::vector<PixOwner> pages = Render(GetParam().args, 300);
  ASSERT_EQ(pages.size(), 1u);
  PixOwner page = std::move(pages[0]);
  if (GetParam().keepRows > 0) {
    BOX* box = boxCreate(0, 0, pixGetWidth(page.get()), GetParam().keepRows);
    page.reset(pixClipRectangle(page.get(), box, nullptr));
    boxDestroy(&box);
  }
  PageLabel label;
  std::string error;
  EXPECT_FALSE(ReadScanned(page.get(), {}, {}, &label, &error));
  EXPECT_FALSE(label.found);
  const std::string& end = GetParam().error;
  EXPECT_EQ(error.substr(error.size() - std::min(error.size(), end.size())), end) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, UnreadPages,
    testing::Values(
        // The scanner's bed ended under the rules (150 dots above them).
        UnreadCase{"label_not_scanned", {"/P=12", "/D"}, 150 + 2950, "the label line shows no text"},
        // The page number lies past the printer's right edge.
        UnreadCase{"label_too_long",
                   {"A Fairly Long Label For The Font Being Measured Here", "/P=12", "/D", "/B"}, 0,
                   "; the printer's right edge cut the line short (a long label)"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The calibration pages: another printer, other fonts ---

struct CalibrationPage {
  std::string path;
  Job job;
  int page;
  int dpi;
  std::map<int, int> widths;  ///< the printer's own, by code
};

std::vector<CalibrationPage> CalibrationPages() {
  std::vector<CalibrationPage> pages;
  std::ifstream in(std::string(CALIBRATION_DIR) + "/cases.json");
  if (!in) return pages;
  for (const auto& c : nlohmann::json::parse(in)) {
    const Job job = JobOf(c["args"].get<std::vector<std::string>>());
    std::map<int, int> widths;
    for (const auto& [code, width] : c["widths"].items()) widths[std::stoi(code)] = width.get<int>();
    int k = 0;
    for (const auto& file : c["pages"])
      pages.push_back({std::string(CALIBRATION_DIR) + "/" + file.get<std::string>(), job, ++k,
                       c["dpi"].get<int>(), widths});
  }
  return pages;
}

/// How a calibration page is captured: `scan` as test::Degrade does it,
/// its scale taken relative to `dpi` where that is set (so every page,
/// whatever its printer's resolution, is scanned at `dpi`), then
/// thresholded to 1 bit where `bilevel` is, as a fax or line-art mode does.
struct CalibrationScan {
  const char* name;
  test::Degradation scan;
  int dpi = 0;
  bool bilevel = false;
  void PrintTo(std::ostream* os) const { *os << name; }
};

/// `scan` as it applies to a page printed at `pageDpi`.
test::Degradation ForPage(const CalibrationScan& scan, int pageDpi) {
  test::Degradation d = scan.scan;
  if (scan.dpi > 0) {
    d.scale *= double(scan.dpi) / pageDpi;
    if (d.scaleY > 0) d.scaleY *= double(scan.dpi) / pageDpi;
  }
  return d;
}

/// The page at `path` captured as `scan` says, as an ink image.
void Capture(const CalibrationPage& p, const CalibrationScan& scan, InkImage* img) {
  std::vector<PixOwner> image;
  std::string error;
  ASSERT_TRUE(DecodeImagePages(p.path, test::ReadFileBytes(p.path), &image, &error)) << error;
  PixOwner scanned = test::Degrade(image[0].get(), ForPage(scan, p.dpi));
  if (scan.bilevel) scanned.reset(pixThresholdToBinary(scanned.get(), 128));
  ASSERT_TRUE(MakeInkImage(scanned.get(), img, &error)) << error;
}

/// The frame of a page printed at `dpi` with the grid's origin where a
/// Letter printer puts it (75 dots in, 150 down) and then degraded by
/// `scan` as test::Degrade does (turned about the page's centre, laid on
/// its surround, then scaled), made as rough as a sighting's: the x axis not turned with the
/// page, y off by a few dots. Independent of the grid's sighting, which
/// some of these scans defeat.
DotFrame RoughFrameOf(PIX* page, int dpi, const test::Degradation& scan) {
  constexpr double kOriginX = 75, kOriginY = 150, kYOff = 6;  // dots
  const double k = dpi / 300.0, a = scan.degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const double xc = pixGetWidth(page) / 2, yc = pixGetHeight(page) / 2;
  const double x = k * kOriginX - xc, y = k * (kOriginY + kYOff) - yc;
  DotFrame f;
  // A surround grows the image by its bands left and above the page.
  const double left = scan.surround.bands[3], top = scan.surround.bands[0];
  f.ox = scan.scale * (left + xc + x * c - y * s);
  f.oy = scan.scale * (top + yc + x * s + y * c);
  f.xx = scan.scale * k * c, f.xy = 0;
  f.yx = -scan.scale * k * s, f.yy = scan.scale * k * c;
  return f;
}

class Calibration : public testing::TestWithParam<CalibrationScan> {};

TEST_P(Calibration, EveryPageReadsRight) {
  setMsgSeverity(L_SEVERITY_NONE);
  const std::vector<CalibrationPage> pages = CalibrationPages();
  if (pages.empty()) GTEST_SKIP() << "no calibration pages in " << CALIBRATION_DIR;
  for (const CalibrationPage& p : pages) {
    std::vector<PixOwner> image;
    std::string error;
    ASSERT_TRUE(DecodeImagePages(p.path, test::ReadFileBytes(p.path), &image, &error)) << error;
    InkImage img;
    ASSERT_NO_FATAL_FAILURE(Capture(p, GetParam(), &img));
    PageLabel label;
    EXPECT_TRUE(ReadPageLabel(img, RoughFrameOf(image[0].get(), p.dpi, ForPage(GetParam(), p.dpi)), &label, &error))
        << p.path << ": " << error;
    ExpectLabelOf(p.job, p.page, label);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scans, Calibration,
    testing::Values(CalibrationScan{"clean", {}}, CalibrationScan{"turned_1_1deg_blurred_noisy_jpeg", {1.1, 1, 1, 9, 50}},
                    CalibrationScan{"turned_minus_2_5deg_shrunk_noisy", {-2.5, 0.98, 0, 12, 0}},
                    // An office scanner's default, and its fax mode.
                    CalibrationScan{"at_200dpi_turned_0_6deg_blurred_noisy", {0.6, 1, 1, 4, 0}, 200},
                    CalibrationScan{"at_200dpi_1_bit_turned_0_3deg", {0.3, 1, 0, 0, 0}, 200, true},
                    // The scanner's lid left open, and a page laid on a grained desk.
                    CalibrationScan{"lid_open_turned_0_6deg_noisy", {0.6, 1, 0, 8, 0, 0, {{130, 90, 150, 110}, 18, 0}}},
                    CalibrationScan{"grained_desk_below_and_left_turned_minus_1_4deg_jpeg",
                                    {-1.4, 1, 1, 4, 85, 0, {{0, 0, 170, 140}, 105, 26}}}),
    [](const testing::TestParamInfo<CalibrationScan>& info) { return std::string(info.param.name); });

// The first page of every calibration job, read against its job from
// scans coarser than the printer's dot: every row's width is the
// printer's, or left open with the printer's among its candidates and a
// reason that names the scan's resolution; no page is refused.
class CoarseCalibration : public testing::TestWithParam<CalibrationScan> {};

TEST_P(CoarseCalibration, EveryFirstPageReadsNoWidthWrong) {
  setMsgSeverity(L_SEVERITY_NONE);
  const std::vector<CalibrationPage> pages = CalibrationPages();
  if (pages.empty()) GTEST_SKIP() << "no calibration pages in " << CALIBRATION_DIR;
  for (const CalibrationPage& p : pages) {
    if (p.page != 1) continue;
    InkImage img;
    ASSERT_NO_FATAL_FAILURE(Capture(p, GetParam(), &img));
    SheetReading reading;
    std::string error;
    ASSERT_TRUE(ReadSheet({&img}, p.job.settings, &reading, &error)) << p.path << ": " << error;
    ASSERT_FALSE(reading.pages.empty());
    EXPECT_TRUE(reading.pages[0].usable) << p.path << ": " << reading.pages[0].failure;
    for (const CharacterReading& c : reading.pages[0].characters) {
      const int truth = p.widths.at(c.code);
      if (c.widthGiven()) {
        EXPECT_EQ(c.widthDots, truth) << p.path << ": code " << c.code << " at confidence " << c.confidence;
      } else if (!c.candidates.empty()) {
        EXPECT_NE(std::find(c.candidates.begin(), c.candidates.end(), truth), c.candidates.end())
            << p.path << ": code " << c.code << ": " << c.reason;
        EXPECT_NE(c.reason.find(std::to_string(GetParam().dpi) + " dpi"), std::string::npos) << c.reason;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scans, CoarseCalibration,
    testing::Values(CalibrationScan{"at_200dpi_turned_0_6deg_blurred_noisy", {0.6, 1, 1, 4, 0}, 200},
                    CalibrationScan{"at_200dpi_1_bit_turned_0_3deg", {0.3, 1, 0, 0, 0}, 200, true}),
    [](const testing::TestParamInfo<CalibrationScan>& info) { return std::string(info.param.name); });

// --- The calibration pages photographed by a phone ---

struct PhotoCase {
  const char* name;
  const char* job;  ///< its name in cases.json
  int page;         ///< 1-based
  test::PhotoShot shot;
};
void PrintTo(const PhotoCase& c, std::ostream* os) { *os << c.name; }

test::PhotoShot Shot(int frameLong, int frameShort, double fill, double keystone, int side, double barrel,
                     double degrees, uint32_t seed) {
  test::PhotoShot s;
  s.frameLong = frameLong, s.frameShort = frameShort, s.fill = fill;
  s.keystone = keystone, s.narrowSide = side, s.barrel = barrel, s.degrees = degrees, s.seed = seed;
  s.focusSigma = 0.8, s.noise = 3;
  return s;
}

/// Reads `images` as a whole job with no options given: each page's label
/// line names its job and its page, as on glyfrule-read's command line.
JobReading ReadByLabels(const std::vector<const InkImage*>& images) {
  JobRequest q;
  q.imageCount = static_cast<int>(images.size());
  q.decode = [&images](int i, std::shared_ptr<const InkImage>* image, std::string*) {
    *image = std::shared_ptr<const InkImage>(images[i], [](const InkImage*) {});
    return true;
  };
  q.label = ReadPageLabel;
  JobReading job;
  ReadJob(q, &job);
  return job;
}

class CalibrationPhoto : public testing::TestWithParam<PhotoCase> {};

// A phone photo of the page reads, by its label alone, every width the
// flat page reads, and none wrong: the slant, the lens, the light and the
// desk cost nothing the page shows.
TEST_P(CalibrationPhoto, ReadsEveryWidthTheScanDoes) {
  setMsgSeverity(L_SEVERITY_NONE);
  const PhotoCase& c = GetParam();
  std::ifstream in(std::string(CALIBRATION_DIR) + "/cases.json");
  if (!in) GTEST_SKIP() << "no calibration pages in " << CALIBRATION_DIR;
  nlohmann::json job;
  for (const auto& j : nlohmann::json::parse(in))
    if (j["name"] == c.job) job = j;
  ASSERT_FALSE(job.is_null()) << c.job;
  const std::string path = std::string(CALIBRATION_DIR) + "/" + job["pages"][c.page - 1].get<std::string>();
  std::vector<PixOwner> page;
  std::string error;
  ASSERT_TRUE(DecodeImagePages(path, test::ReadFileBytes(path), &page, &error)) << error;
  PixOwner photo = test::PhotographPage(page[0].get(), c.shot);
  ASSERT_TRUE(photo);
  InkImage scan, shot;
  ASSERT_TRUE(MakeInkImage(page[0].get(), &scan, &error)) << error;
  ASSERT_TRUE(MakeInkImage(photo.get(), &shot, &error)) << error;
  const JobReading flat = ReadByLabels({&scan});
  const JobReading taken = ReadByLabels({&shot});
  ASSERT_EQ(taken.sheet.pages.size(), 1u);
  const PageReading& read = taken.sheet.pages[0];
  ASSERT_TRUE(read.usable) << read.failure;
  EXPECT_EQ(read.pageNumber, c.page);
  EXPECT_TRUE(read.finding.flattening.applied);
  EXPECT_LT(read.finding.fit.residualDots, 0.2);
  std::map<int, int> given;  // code -> width, as the flat page reads it
  for (const CharacterReading& ch : flat.sheet.characters)
    if (ch.widthGiven()) given[ch.code] = ch.widthDots;
  for (const CharacterReading& ch : read.characters) {
    const int truth = job["widths"][std::to_string(ch.code)].get<int>();
    if (ch.widthGiven()) {
      EXPECT_EQ(ch.widthDots, truth) << "code " << int(ch.code);
    } else if (ch.code != ' ') {  // the space is read against the "!" row, on page 1
      EXPECT_FALSE(given.count(ch.code)) << "code " << int(ch.code) << " not read: " << ch.reason;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Phones, CalibrationPhoto,
    testing::Values(
        PhotoCase{"times15_page1_12mp_top_far", "times15-300", 1, Shot(4000, 3000, 0.9, 0.05, 0, 0.02, -1.5, 101)},
        PhotoCase{"arial22b_page3_8mp_left_far", "arial22b-300", 3, Shot(3264, 2448, 0.94, 0.035, 3, 0.012, 0.8, 102)},
        PhotoCase{"helv5b_page2_12mp_right_far", "helv5b-600", 2, Shot(4000, 3000, 0.88, 0.02, 1, 0.018, 1.9, 103)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Threads, and silence ---

/// CPU time of the whole process so far, every thread's.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

/// Wall-clock seconds since some fixed point.
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// Cores a lone reading thread may keep busy on average: one, and some
/// slack for the allocator and the kernel. Tesseract's OpenMP teams, left on
/// in a thread, spin every core they are given. A ratio of CPU to wall time
/// holds in any build and on any load: a slow build or a busy machine only
/// makes it smaller, so the check cannot fail for want of speed.
constexpr double kMaxCoresPerReadingThread = 1.5;

/// The calibration pages, ready for the label reader.
void LoadLabelPages(const std::vector<CalibrationPage>& pages, std::vector<InkImage>* images,
                    std::vector<GridSighting>* sightings) {
  for (size_t i = 0; i < images->size(); ++i) {
    std::vector<PixOwner> image;
    std::string error;
    ASSERT_TRUE(DecodeImagePages(pages[i].path, test::ReadFileBytes(pages[i].path), &image, &error)) << error;
    ASSERT_TRUE(MakeInkImage(image[0].get(), &(*images)[i], &error)) << error;
    ASSERT_TRUE(SightGrid((*images)[i], &(*sightings)[i], &error)) << error;
  }
}

TEST(ReadPageLabel, AFreshThreadReadsOnOneCore) {
  setMsgSeverity(L_SEVERITY_NONE);
  const std::vector<CalibrationPage> pages = CalibrationPages();
  if (pages.size() < 4) GTEST_SKIP() << "no calibration pages in " << CALIBRATION_DIR;
  std::vector<InkImage> images(4);
  std::vector<GridSighting> sightings(images.size());
  ASSERT_NO_FATAL_FAILURE(LoadLabelPages(pages, &images, &sightings));
  // A new thread starts its own engine, so the start is watched too.
  const double cpuBefore = CpuSeconds();
  const double wallBefore = WallSeconds();
  std::thread([&] {
    for (size_t i = 0; i < images.size(); ++i) {
      PageLabel label;
      std::string error;
      ReadPageLabel(images[i], sightings[i].Rough(), &label, &error);
    }
  }).join();
  const double cpu = CpuSeconds() - cpuBefore;
  const double wall = WallSeconds() - wallBefore;
  EXPECT_LT(cpu, kMaxCoresPerReadingThread * wall) << cpu << " s of CPU in " << wall << " s";
}

TEST(ReadPageLabel, ReadsOnSeveralThreadsAtOnceAndPrintsNothing) {
  setMsgSeverity(L_SEVERITY_NONE);
  const std::vector<CalibrationPage> pages = CalibrationPages();
  if (pages.size() < 8) GTEST_SKIP() << "no calibration pages in " << CALIBRATION_DIR;
  std::vector<InkImage> images(8);
  std::vector<GridSighting> sightings(images.size());
  ASSERT_NO_FATAL_FAILURE(LoadLabelPages(pages, &images, &sightings));
  std::vector<PageLabel> labels(images.size());
  std::vector<std::string> errors(images.size());
  testing::internal::CaptureStderr();
  {
    std::vector<std::jthread> pool;
    for (size_t t = 0; t < 4; ++t)
      pool.emplace_back([&, t] {
        for (size_t i = t; i < images.size(); i += 4)
          ReadPageLabel(images[i], sightings[i].Rough(), &labels[i], &errors[i]);
      });
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  for (size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(errors[i], "") << pages[i].path;
    ExpectLabelOf(pages[i].job, pages[i].page, labels[i]);
  }
}

}  // namespace
}  // namespace glyfrule
