// glyfrule-read as a user runs it: glyfrule prints, glyfrule-render plays
// the printer, glyfrule-read reads the pages back; and every way a run is
// refused, byte for byte on both streams with its status.
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

#include <gtest/gtest.h>

#include "e2e/process.h"
#include "image/pix_owner.h"
#include <nlohmann/json.hpp>

#include "glyfrule/version.h"
#include "read/read_command_line.h"
#include "read/synthetic_sheet.h"
#include "support/case_names.h"
#include "support/test_files.h"

namespace glyfrule {
namespace {

using test::Outcome;
using test::ReadFileBytes;
using test::RunProgram;
using test::StdOut;
using test::TempDir;

const std::string kRead = READ_BIN;

/// "code,char,width_dots" of a CSV line, whichever tool wrote it.
std::string Head(const std::string& line, int dropFromRight) {
  size_t end = line.size();
  for (int i = 0; i < dropFromRight; ++i) end = line.rfind(',', end - 1);
  return line.substr(0, end);
}

class ReadEndToEnd : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    temp_ = std::make_unique<TempDir>("read-e2e");
    dir_ = temp_->path();
    ASSERT_FALSE(dir_.empty());
    const Outcome job = RunProgram(GLYFRULE_BIN, {"-P=10"});
    ASSERT_EQ(job.status, 0);
    std::ofstream(dir_ + "/job.pcl", std::ios::binary) << job.out;
    const Outcome r = RunProgram(RENDER_BIN, {"--font=DejaVu Serif", "--widths=" + dir_ + "/widths.csv",
                                              "-o", dir_ + "/page", dir_ + "/job.pcl"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() { temp_.reset(); }

  static std::string Page(int n) { return dir_ + "/page-" + std::to_string(n) + ".png"; }

  /// The sheet glyfrule prints with `job`, rendered from its standard
  /// output with the options `render` as `prefix`-1.png and on. A fatal
  /// failure where either program fails: call it in
  /// ASSERT_NO_FATAL_FAILURE.
  static void PrintAndRender(const std::vector<std::string>& job, std::vector<std::string> render,
                             const std::string& prefix) {
    const Outcome printed = RunProgram(GLYFRULE_BIN, job);
    ASSERT_EQ(printed.status, 0);
    render.insert(render.end(), {"-o", prefix, "-"});
    const Outcome r = RunProgram(RENDER_BIN, render, StdOut::kCapture, &printed.out);
    ASSERT_EQ(r.status, 0) << r.err;
  }

  /// The rows of a CSV reading, without the estimate, confidence, reason,
  /// uncertainty and candidates, as
  /// the renderer's truth, without its exact advance.
  static void ExpectWidthsOfTheRender(const std::string& csv) {
    std::stringstream got(csv), want(ReadFileBytes(dir_ + "/widths.csv"));
    std::string g, w;
    std::getline(got, g);
    EXPECT_EQ(g, "code,char,width_dots,estimate_dots,confidence,reason,uncertainty_dots,candidates");
    std::getline(want, w);
    int rows = 0;
    while (std::getline(want, w)) {
      ASSERT_TRUE(std::getline(got, g));
      EXPECT_EQ(Head(g, 5), Head(w, 5));
      EXPECT_EQ(Head(g, 2).back(), ',');  // read, so no reason
      EXPECT_EQ(g.back(), ',');           // ... and no widths left open
      ++rows;
    }
    EXPECT_EQ(rows, 95);
    EXPECT_FALSE(std::getline(got, g));
  }

  static std::unique_ptr<TempDir> temp_;  // the pages of one job, for the whole suite
  static std::string dir_;
};

std::unique_ptr<TempDir> ReadEndToEnd::temp_;
std::string ReadEndToEnd::dir_;

TEST_F(ReadEndToEnd, ReadsBackEveryWidthThePrinterUsed) {
  const Outcome o = RunProgram(kRead, {"-P=10", "--format=csv", Page(1), Page(2)});
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  ExpectWidthsOfTheRender(o.out);
}

TEST_F(ReadEndToEnd, TakesOptionsAfterTheImagesAndValuesAfterABlank) {
  const Outcome o = RunProgram(kRead, {Page(1), Page(2), "--format", "csv", "-P=10", "-j", "2",
                                       "--quiet"});
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  ExpectWidthsOfTheRender(o.out);
}

TEST_F(ReadEndToEnd, ReadsAScanTurnedBlurredAndCompressed) {
  std::vector<std::string> args = {"--format=csv"};
  for (int n = 1; n <= 2; ++n) {
    PixOwner page(pixRead(Page(n).c_str()));
    PixOwner scan = test::Degrade(page.get(), {n == 1 ? 1.8 : -1.4, 1.015, 1, 7, 75});
    const std::string path = dir_ + "/scan-" + std::to_string(n) + ".jpg";
    ASSERT_EQ(pixWrite(path.c_str(), scan.get(), IFF_JFIF_JPEG), 0);
    args.push_back(path);
  }
  const Outcome o = RunProgram(kRead, args);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  ExpectWidthsOfTheRender(o.out);
}

// An office scanner's default: 200 dpi, JPEG. Every width, as at 300
// dpi. Below 200 dpi the job is refused, in one line that says what
// resolution reading needs.
TEST_F(ReadEndToEnd, ReadsAScanAt200DpiAndRefusesOneBelow) {
  std::vector<std::string> args = {"--format=csv"};
  for (int n = 1; n <= 2; ++n) {
    PixOwner page(pixRead(Page(n).c_str()));
    PixOwner scan = test::Degrade(page.get(), {n == 1 ? 0.6 : -0.4, 2.0 / 3, 1, 4, 75});
    const std::string path = dir_ + "/office-" + std::to_string(n) + ".jpg";
    ASSERT_EQ(pixWrite(path.c_str(), scan.get(), IFF_JFIF_JPEG), 0);
    args.push_back(path);
  }
  Outcome o = RunProgram(kRead, args);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  ExpectWidthsOfTheRender(o.out);
  PixOwner page(pixRead(Page(1).c_str()));
  PixOwner coarse(pixScale(page.get(), 0.5f, 0.5f));
  const std::string path = dir_ + "/coarse-1.png";
  ASSERT_EQ(pixWrite(path.c_str(), coarse.get(), IFF_PNG), 0);
  o = RunProgram(kRead, {"-P=10", path});
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "glyfrule-read: page 1: scanned at about 150 dpi; reading needs 200 dpi or more\n");
  EXPECT_EQ(o.status, 4);
}

TEST_F(ReadEndToEnd, ReadsStandardInputAndDrawsTheOverlay) {
  const std::string png = ReadFileBytes(Page(1));
  const std::string prefix = dir_ + "/check";
  const Outcome o = RunProgram(kRead, {"-D", "--format=json", "--overlay=" + prefix, "-"},
                               StdOut::kCapture, &png);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  const nlohmann::json table = nlohmann::json::parse(o.out);
  EXPECT_EQ(table["point_size"], 10);
  EXPECT_EQ(table["row_length"], 46);
  EXPECT_EQ(table["read"], 49);
  EXPECT_EQ(table["unread"], 0);
  EXPECT_EQ(table["characters"].size(), 49u);
  const std::string overlay = ReadFileBytes(prefix + "-1.png");
  EXPECT_EQ(overlay.substr(1, 3), "PNG");
  EXPECT_NE(access((prefix + "-2.png").c_str(), F_OK), 0);
}

struct Refusal {
  const char* name;
  std::vector<std::string> args;  // "@1" and "@2" stand for the pages
  std::string out, err;
  int status;
};

void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.name << ":";
  for (const std::string& arg : r.args) *os << " '" << arg << "'";
  *os << " -> status " << r.status;
}

class Refusals : public ReadEndToEnd, public testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, OneLineAndItsStatus) {
  std::vector<std::string> args = GetParam().args;
  for (std::string& a : args)
    if (a == "@1" || a == "@2") a = Page(a[1] - '0');
  const Outcome o = RunProgram(kRead, args);
  EXPECT_EQ(o.out, GetParam().out);
  EXPECT_EQ(o.err, GetParam().err);
  EXPECT_EQ(o.status, GetParam().status);
}

const char kNotFound[] = "glyfrule-read: /nonexistent/scan.png: No such file or directory\n";

INSTANTIATE_TEST_SUITE_P(
    Runs, Refusals,
    testing::Values(
        Refusal{"help", {"--help"}, ReadHelpText(), "", 0},
        Refusal{"question_mark", {"-?"}, ReadHelpText(), "", 0},
        Refusal{"no_image", {}, "", "glyfrule-read: no image given (see glyfrule-read --help)\n", 2},
        Refusal{"unknown_job_option", {"-Q", "@1"}, "",
                "glyfrule-read: unknown job option '-Q' (see glyfrule-read --help)\n", 2},
        Refusal{"version", {"@1", "--version"}, std::string("glyfrule-read ") + kVersion + "\n", "", 0},
        Refusal{"unknown_format", {"--format=pdf", "@1"}, "",
                "glyfrule-read: unknown format 'pdf' (text, csv, json, afm or groff) (see "
                "glyfrule-read --help)\n",
                2},
        Refusal{"value_missing", {"@1", "--jobs"}, "",
                "glyfrule-read: option --jobs needs a value (see glyfrule-read --help)\n", 2},
        Refusal{"groff_without_typeface", {"@1", "--format", "groff"}, "",
                "glyfrule-read: --format=groff needs the typeface the sheets were printed with "
                "(-F=n) (see glyfrule-read --help)\n",
                2},
        Refusal{"groff_dir_without_typeface", {"@1", "--groff-dir=fonts"}, "",
                "glyfrule-read: --groff-dir needs the typeface the sheets were printed with "
                "(-F=n) (see glyfrule-read --help)\n",
                2},
        Refusal{"groff_dir_font_named_desc", {"@1", "-F=4101", "--font-name=DESC", "--groff-dir=fonts"}, "",
                "glyfrule-read: --groff-dir cannot write a font named 'DESC' (see glyfrule-read --help)\n",
                2},
        Refusal{"groff_dir_empty", {"@1", "-F=4101", "--groff-dir="}, "",
                "glyfrule-read: --groff-dir needs a folder (see glyfrule-read --help)\n", 2},
        // An argument's own line break stays inside the one line that quotes it.
        Refusal{"line_break_quoted", {"-Q\n", "@1"}, "",
                "glyfrule-read: unknown job option '-Q\\n' (see glyfrule-read --help)\n", 2},
        Refusal{"number_missing", {"-P=abc", "@1"}, "", "ERROR: -P=abc Does not contain a number\r\n", 1},
        Refusal{"point_size_out_of_range", {"-P=300", "@1"}, "", "ERROR: Point size 300 is out of range.  Must be 1..218.\r\n", 1},
        Refusal{"missing_file", {"/nonexistent/scan.png"}, "", kNotFound, 4},
        Refusal{"line_break_in_a_path", {"/nonexistent/a\nb.png"}, "",
                "glyfrule-read: /nonexistent/a\\nb.png: No such file or directory\n", 4},
        Refusal{"a_folder", {"/"}, "", "glyfrule-read: /: Is a directory\n", 4},
        // The label line says which job a page is of; the options must agree.
        Refusal{"label_of_another_size", {"-P=12", "-D", "@1"}, "",
                "glyfrule-read: page 1: its label line names another job (10 points, 46 chars/line, 2 pages); "
                "the options print 12 points, 38 chars/line\n", 4},
        // No page reads: each says why, a line each.
        Refusal{"pages_of_another_job", {"-P=12", "@1", "@2"}, "",
                "glyfrule-read: page 1: its label line names another job (10 points, 46 chars/line, 2 pages); "
                "the options print 12 points, 38 chars/line\n"
                "glyfrule-read: page 2: its label line names another job (10 points, 46 chars/line, 2 pages); "
                "the options print 12 points, 38 chars/line\n", 4},
        // A name that is no UTF-8 (Latin-1 here) is written out as the line break is.
        Refusal{"name_not_utf8", {"/nonexistent/Se\xf1or.png"}, "",
                "glyfrule-read: /nonexistent/Se\\xf1or.png: No such file or directory\n", 4}),
    test::CaseName());

// An image read from a terminal comes only once the user ends it: the
// run says what it waits for, then reads what came.
TEST_F(ReadEndToEnd, SaysItReadsStandardInputFromATerminal) {
  const std::string ctrlD = "\x04";
  const Outcome o = test::RunWithTerminalInput(kRead, {"-"}, 20, &ctrlD);
  EXPECT_EQ(o.signal, 0) << "it waited for the terminal";
  EXPECT_EQ(o.err,
            "glyfrule-read: reading an image from standard input, which is a terminal (end it with Ctrl-D; "
            "send an image through a pipe or with <)\n"
            "glyfrule-read: standard input: not a PNG, TIFF, JPEG or PNM image\n");
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.status, 4);
}

/// The lines of `text`.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

struct PartialJob {
  const char* name;
  std::vector<std::string> args;  // "@1" and "@2" stand for the pages, "@blank" for a white sheet
  std::string err;
  int csvRowsRead;                // of the 95
};

void PrintTo(const PartialJob& c, std::ostream* os) { *os << c.name; }

class PartialJobs : public ReadEndToEnd, public testing::WithParamInterface<PartialJob> {};

// One page that cannot be read, or one not given, costs only its own
// characters: the rest of the table stands, and the status says 3.
TEST_P(PartialJobs, ReadEveryPageThatCanBeRead) {
  std::vector<std::string> args = GetParam().args;
  for (std::string& a : args) {
    if (a == "@1" || a == "@2") a = Page(a[1] - '0');
    if (a == "@blank") {  // an image that holds no grid: a sheet of white paper
      a = dir_ + "/blank.pgm";
      std::ofstream(a, std::ios::binary) << "P5\n64 64\n255\n" << std::string(64 * 64, '\xff');
    }
  }
  args.push_back("--format=csv");
  const Outcome o = RunProgram(kRead, args);
  EXPECT_EQ(o.err, GetParam().err);
  EXPECT_EQ(o.status, 3);
  const std::vector<std::string> rows = Lines(o.out);
  ASSERT_EQ(rows.size(), 96u) << o.out.substr(0, 200);
  int read = 0;  // rows with a width: the field after the code and the (maybe quoted) character
  for (size_t i = 1; i < rows.size(); ++i) {
    size_t at = rows[i].find(',') + 1;
    if (rows[i][at] == '"')
      for (++at; at < rows[i].size(); at += 2)
        if ((at = rows[i].find('"', at)) == std::string::npos || rows[i][at + 1] != '"') break;
    at = rows[i].find(',', at) + 1;
    read += rows[i][at] != ',';
  }
  EXPECT_EQ(read, GetParam().csvRowsRead);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PartialJobs,
    testing::Values(
        PartialJob{"page_missing", {"-P=10", "@1"},
                   "glyfrule-read: characters 81 to 126 not read: its page (2 of 2) was not given\n", 49},
        // The page that is missing may be the image that could not be read.
        PartialJob{"page_unreadable", {"-P=10", "@1", "@blank"},
                   "glyfrule-read: page 2: not read: no ruler grid found\n"
                   "glyfrule-read: characters 81 to 126 not read: its page (2 of 2) was not given, unless it "
                   "is the page given as 2, which could not be read\n",
                   49},
        PartialJob{"page_repeated", {"@1", "@1"},
                   "glyfrule-read: page 2: not read: page 1 of the job is given twice (image 1 is read "
                   "as it)\nglyfrule-read: characters 81 to 126 not read: its page (2 of 2) was not given\n",
                   49}),
    test::CaseName());
/// The renderer's truth: code → whole-dot width, from its widths file.
std::map<int, int> TruthWidths(const std::string& csv) {
  std::map<int, int> widths;
  std::stringstream in(csv);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    // code, char (quoted where CSV would misread it), width_dots, ...
    const size_t charAt = line.find(',') + 1;
    const size_t charEnd = line[charAt] == '"' ? line.find("\",", charAt + 1 + (line[charAt + 1] == '"') * 2) + 1
                                               : line.find(',', charAt);
    widths[std::stoi(line)] = std::stoi(line.substr(charEnd + 1));
  }
  return widths;
}

TEST_F(ReadEndToEnd, TheAfmFileReadsBackInARealAfmParser) {
  const Outcome o = RunProgram(kRead, {"-P=10", "--format=afm", "--font-name=DejaVuSerif-10",
                                       Page(1), Page(2)});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string path = dir_ + "/serif.afm";
  std::ofstream(path, std::ios::binary) << o.out;
  // fontTools' afmLib, as Debian installs it: "code width name" a line.
  const Outcome parsed = RunProgram(
      DEBIAN_PYTHON,
      {"-c",
       "import sys\n"
       "from fontTools import afmLib\n"
       "f = afmLib.AFM(sys.argv[1])\n"
       "print(f.FontName)\n"
       "for name in f.chars():\n"
       "    print(f[name][0], f[name][1], name)\n",
       path});
  ASSERT_EQ(parsed.status, 0) << parsed.err;
  std::stringstream lines(parsed.out);
  std::string fontName;
  std::getline(lines, fontName);
  EXPECT_EQ(fontName, "DejaVuSerif-10");
  const std::map<int, int> truth = TruthWidths(ReadFileBytes(dir_ + "/widths.csv"));
  std::map<int, int> afm;
  int code = 0, width = 0;
  std::string name;
  while (lines >> code >> width >> name) afm[code] = width;
  ASSERT_EQ(afm.size(), 95u);
  // At 10 points a dot is 72000 / (300 × 10) = 24 units of 1/1000 em.
  for (const auto& [c, dots] : truth) EXPECT_EQ(afm[c], dots * 24) << c;
}

// The label lines put the pages in order and name the job: no options,
// pages in any order, the same table.
TEST_F(ReadEndToEnd, ReadsPagesInTheOrderTheirLabelsGive) {
  const Outcome inOrder = RunProgram(kRead, {"-P=10", "--format=csv", Page(1), Page(2)});
  ASSERT_EQ(inOrder.status, 0) << inOrder.err;
  const Outcome shuffled = RunProgram(kRead, {"--format=csv", Page(2), Page(1)});
  EXPECT_EQ(shuffled.err, "glyfrule-read: the images are not in page order; their label lines make them pages 2 1\n");
  EXPECT_EQ(shuffled.status, 0);
  EXPECT_EQ(shuffled.out, inOrder.out);
}

// A stack fed into the scanner the wrong way round: the first page upside
// down, the second sideways. Both read as the upright pages do, and -v
// says how each lay.
TEST_F(ReadEndToEnd, ReadsPagesFedUpsideDownOrSideways) {
  const Outcome upright = RunProgram(kRead, {"--format=csv", Page(1), Page(2)});
  ASSERT_EQ(upright.status, 0) << upright.err;
  const std::string down = dir_ + "/down.png", side = dir_ + "/side.png";
  PixOwner one(pixRead(Page(1).c_str())), two(pixRead(Page(2).c_str()));
  ASSERT_TRUE(one && two);
  PixOwner turnedOne(pixRotateOrth(one.get(), 2)), turnedTwo(pixRotateOrth(two.get(), 3));
  ASSERT_EQ(pixWrite(down.c_str(), turnedOne.get(), IFF_PNG), 0);
  ASSERT_EQ(pixWrite(side.c_str(), turnedTwo.get(), IFF_PNG), 0);
  const Outcome o = RunProgram(kRead, {"--format=csv", "-v", "--quiet", down, side});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, upright.out);
  EXPECT_NE(o.err.find("page 1 as page 1: turned 180.00 deg"), std::string::npos) << o.err;
  // Three quarter turns clockwise are one anticlockwise; turns count clockwise.
  EXPECT_NE(o.err.find("page 2 as page 2: turned -90.00 deg"), std::string::npos) << o.err;
}

// At 96 points a page of four rows upside down still fits the ruler, the
// rules being much the same either way up; only its label line says it
// lies wrong. Fed upside down, or sideways (where the half turn is tried
// before the right one), it reads the way its label line reads.
TEST_F(ReadEndToEnd, ReadsALargeSizeFedWrongTheWayItsLabelReads) {
  const std::string prefix = dir_ + "/p96";
  ASSERT_NO_FATAL_FAILURE(PrintAndRender({"T", "/P=96", "/D"}, {"--dpi=300"}, prefix));
  PixOwner page(pixRead((prefix + "-1.png").c_str()));
  ASSERT_TRUE(page);
  const Outcome upright = RunProgram(kRead, {"-P=96", "-D", "--format=csv", prefix + "-1.png"});
  ASSERT_EQ(upright.status, 0) << upright.err;
  for (const auto& [quarters, lay] : {std::pair{2, "180.00"}, {1, "90.00"}}) {
    const std::string turnedPath = dir_ + "/p96-turned.png";
    PixOwner turned(pixRotateOrth(page.get(), quarters));
    ASSERT_EQ(pixWrite(turnedPath.c_str(), turned.get(), IFF_PNG), 0);
    const Outcome o = RunProgram(kRead, {"-P=96", "-D", "--format=csv", "-v", "--quiet", turnedPath});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, upright.out) << quarters << " quarter turns";
    EXPECT_NE(o.err.find(std::string("page 1 as page 1: turned ") + lay + " deg"), std::string::npos) << o.err;
  }
}

// A lone first page and no options: the label names a job of two pages,
// and nothing says more than the first was printed.
TEST_F(ReadEndToEnd, ReadsALoneFirstPageAsTheFirstPageOnly) {
  const Outcome o = RunProgram(kRead, {"--format=csv", Page(1)});
  EXPECT_EQ(o.err, "glyfrule-read: only page 1 of 2 pages given; read as -P=10 -D\n");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(Lines(o.out).size(), 50u);  // the heading and 49 rows
}

// An A4 printer clips the last units of the 72-point ruler, which
// leaves the Letter ruler unplaced by ten units either way: the page is
// fitted as A4 printed it.
TEST_F(ReadEndToEnd, ReadsASheetAnA4PrinterClipped) {
  const std::string prefix = dir_ + "/a4";
  ASSERT_NO_FATAL_FAILURE(PrintAndRender({"T", "/P=72", "/D", "--paper=a4"},
                                         {"--font=DejaVu Serif", "--paper=a4", "--widths=" + prefix + ".csv"}, prefix));
  const Outcome o = RunProgram(kRead, {"-P=72", "-D", "--format=csv", prefix + "-1.png"});
  EXPECT_EQ(o.err, "");
  ASSERT_EQ(o.status, 0);
  std::stringstream got(o.out), want(ReadFileBytes(prefix + ".csv"));
  std::string g, w;
  std::getline(got, g), std::getline(want, w);
  while (std::getline(got, g)) {
    const int code = std::stoi(g);
    while (std::getline(want, w) && std::stoi(w) != code) {}
    EXPECT_EQ(Head(g, 5), Head(w, 5));
  }
}

// With a long row (/C) the widest characters' rows run past the logical
// page's right edge, where the printer cuts them: a cut row looks like a
// row that ends there, and must give no width, while every row that ends
// before the edge is read right.
TEST_F(ReadEndToEnd, GivesNoWidthForARowThePageEdgeCut) {
  const std::string prefix = dir_ + "/long";
  ASSERT_NO_FATAL_FAILURE(
      PrintAndRender({"T", "/P=10", "/C=100", "/D"}, {"--font=DejaVu Serif", "--widths=" + prefix + ".csv"}, prefix));
  const Outcome o = RunProgram(kRead, {"-P=10", "-C=100", "-D", "--quiet", "--format=json", prefix + "-1.png"});
  EXPECT_EQ(o.status, 3) << o.err;
  const std::map<int, int> truth = TruthWidths(ReadFileBytes(prefix + ".csv"));
  int cut = 0;
  const nlohmann::json read = nlohmann::json::parse(o.out);
  for (const auto& c : read.at("characters")) {
    const int code = c.at("code").get<int>();
    SCOPED_TRACE("code " + std::to_string(code));
    // The row of 100 copies ends at 100 times the width; the page at 2400.
    if (truth.at(code) * 100 >= 2400) {
      ++cut;
      EXPECT_TRUE(c.at("width_dots").is_null());
      EXPECT_NE(c.at("reason").get<std::string>().find("the page's right edge at 2400 dots"), std::string::npos)
          << c.at("reason");
    } else if (!c.at("width_dots").is_null()) {
      EXPECT_EQ(c.at("width_dots").get<int>(), truth.at(code));
    }
  }
  EXPECT_GT(cut, 0);  // the job does print rows the edge cuts
}

// Rows of 3 copies stand over rules 3 dots apart: read at 600 dpi; at 300
// the page is read all the same, each row saying between which widths its
// blurred copies place it and what resolution would decide it.
TEST_F(ReadEndToEnd, ReadsRowsOfThreeCopiesAt600DpiAndNamesTheResolutionBelow) {
  // Rules 3 dots apart: from 116 points up by themselves, at any size with
  // /C=3. A 600-dpi scan shows the columns between them; a 300-dpi one
  // blurs them together, and each reason says what resolution to scan at.
  const std::string bigPrefix = dir_ + "/big";
  ASSERT_NO_FATAL_FAILURE(PrintAndRender({"T", "/P=130", "/D"}, {"--font=DejaVu Serif", "--dpi=600"}, bigPrefix));
  const Outcome read = RunProgram(kRead, {"-P=130", "-D", "--quiet", bigPrefix + "-1.png"});
  EXPECT_EQ(read.out,
            "Character widths in dots (300/inch), 130 points, 3 chars/line\n"
            "\n"
            "code char  width  estimate  confidence  page\n"
            "  32  ' '    172   172.000        0.85     1\n"
            "  33  '!'    218   218.003        1.00     1\n"
            "  34  '\"'      -         -           -     1  not read: its width is 248 to 251 dots: its copies "
            "match best 249 dots apart, and what the rules leave does not tell the others from it\n"
            "\n"
            "2 of 3 characters read\n");
  // The '"' (249 dots) is two ticks a quarter of its advance wide, whose
  // edges the rules hide in all three copies at the lags beside the best.
  EXPECT_EQ(read.err,
            "glyfrule-read: page 1: character 34 not read: its width is 248 to 251 dots: its copies match best "
            "249 dots apart, and what the rules leave does not tell the others from it\n");
  EXPECT_EQ(read.status, 3);

  // DejaVu Sans at 116 points: "!" 193 dots, '"' 222.
  const std::string prefix = dir_ + "/coarse";
  ASSERT_NO_FATAL_FAILURE(PrintAndRender({"T", "/P=116", "/D"}, {"--font=DejaVu Sans"}, prefix));
  const Outcome o = RunProgram(kRead, {"-P=116", "-D", "--quiet", prefix + "-1.png"});
  const std::string note =
      " (scanned at about 300 dpi, which blurs together rules 3 dots apart: 600 dpi or more may decide it)";
  const std::string space = "its end mark cannot be placed" + note;
  const std::string mark = "its copies place its width only between 190.00 and 198.00 dots" + note;
  const std::string quote = "its copies place its width only between 218.01 and 226.01 dots" + note;
  EXPECT_EQ(o.out,
            "Character widths in dots (300/inch), 116 points, 3 chars/line\n"
            "\n"
            "code char  width  estimate  confidence  page\n"
            "  32  ' '      -         -           -     1  not read: " + space + "\n"
            "  33  '!'      -         -           -     1  not read: " + mark + "\n"
            "  34  '\"'      -         -           -     1  not read: " + quote + "\n"
            "\n"
            "0 of 3 characters read\n");
  EXPECT_EQ(o.err, "glyfrule-read: page 1: character 32 not read: " + space +
                       "\nglyfrule-read: page 1: character 33 not read: " + mark +
                       "\nglyfrule-read: page 1: character 34 not read: " + quote + "\n");
  EXPECT_EQ(o.status, 3);
}

// At 1 point a unit is 480 dots, and the ruler's first unit stands where
// the printer stops printing: the page shows no rule to find, and the
// reason says what row length prints one.
TEST_F(ReadEndToEnd, SaysWhyAOnePointPageShowsNoRuler) {
  const std::string prefix = dir_ + "/tiny";
  ASSERT_NO_FATAL_FAILURE(PrintAndRender({"T", "/P=1", "/D"}, {"--font=DejaVu Sans"}, prefix));
  const Outcome o = RunProgram(kRead, {"-P=1", "-D", "--quiet", prefix + "-1.png"});
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "glyfrule-read: page 1: no ruler grid found: at 1 point, 480 chars/line, the sheet prints no rule but "
            "its left edge (unit 5 would stand at 2400 dots, where the printer stops printing): print it with "
            "/C=240 or less\n");
  EXPECT_EQ(o.status, 4);
}

TEST_F(ReadEndToEnd, SaysWhenStandardOutputFails) {
  const Outcome o = RunProgram(kRead, {"-D", Page(1)}, StdOut::kDevFull);
  EXPECT_EQ(o.err, "glyfrule-read: standard output: No space left on device\n");
  EXPECT_EQ(o.status, 74);
}

// Under a file-size limit (ulimit -f) a write past it fails as a write:
// one line and status 74, for the table and for an overlay alike.
TEST_F(ReadEndToEnd, SaysWhenAFileSizeLimitStopsAWrite) {
  const Outcome whole = RunProgram(kRead, {"-D", Page(1)});
  ASSERT_EQ(whole.status, 0) << whole.err;
  const Outcome table = RunProgram(kRead, {"-D", Page(1)}, StdOut::kCapture, nullptr, 1000);
  EXPECT_EQ(table.signal, 0);
  EXPECT_EQ(table.out, whole.out.substr(0, 1000));  // what fitted stays
  EXPECT_EQ(table.err, "glyfrule-read: standard output: File too large\n");
  EXPECT_EQ(table.status, 74);
  const std::string prefix = dir_ + "/limited";
  const Outcome overlay = RunProgram(kRead, {"-D", Page(1), "--overlay=" + prefix}, StdOut::kCapture, nullptr, 1000);
  EXPECT_EQ(overlay.signal, 0);
  EXPECT_EQ(overlay.out, "");
  EXPECT_EQ(overlay.err, "glyfrule-read: cannot write " + prefix + "-1.png: File too large\n");
  EXPECT_EQ(overlay.status, 74);
}

}  // namespace
}  // namespace glyfrule
