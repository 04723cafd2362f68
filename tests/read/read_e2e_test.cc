// glyfrule-read as a user runs it: glyfrule prints, glyfrule-render plays
// the printer, glyfrule-read reads the pages back; and every way a run is
// refused, byte for byte on both streams with its status.
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "e2e/process.h"
#include "image/pix_owner.h"
#include "read/read_command_line.h"
#include "read/synthetic_sheet.h"

namespace glyfrule {
namespace {

using test::Outcome;
using test::RunProgram;
using test::StdOut;

const std::string kRead = READ_BIN;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// "code,char,width_dots" of a CSV line, whichever tool wrote it.
std::string Head(const std::string& line, int dropFromRight) {
  size_t end = line.size();
  for (int i = 0; i < dropFromRight; ++i) end = line.rfind(',', end - 1);
  return line.substr(0, end);
}

class ReadEndToEnd : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    char dir[] = "/tmp/read_e2e.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    const Outcome job = RunProgram(GLYFRULE_BIN, {"-P=10"});
    ASSERT_EQ(job.status, 0);
    std::ofstream(dir_ + "/job.pcl", std::ios::binary) << job.out;
    const Outcome r = RunProgram(RENDER_BIN, {"--font=DejaVu Serif", "--widths=" + dir_ + "/widths.csv",
                                              "-o", dir_ + "/page", dir_ + "/job.pcl"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  static std::string Page(int n) { return dir_ + "/page-" + std::to_string(n) + ".png"; }

  /// The rows of a CSV reading, without the estimate and confidence, as
  /// the renderer's truth, without its exact advance.
  static void ExpectWidthsOfTheRender(const std::string& csv) {
    std::stringstream got(csv), want(Slurp(dir_ + "/widths.csv"));
    std::string g, w;
    std::getline(got, g);
    EXPECT_EQ(g, "code,char,width_dots,estimate_dots,confidence");
    std::getline(want, w);
    int rows = 0;
    while (std::getline(want, w)) {
      ASSERT_TRUE(std::getline(got, g));
      EXPECT_EQ(Head(g, 2), Head(w, 1));
      ++rows;
    }
    EXPECT_EQ(rows, 95);
    EXPECT_FALSE(std::getline(got, g));
  }

  static std::string dir_;
};

std::string ReadEndToEnd::dir_;

TEST_F(ReadEndToEnd, ReadsBackEveryWidthThePrinterUsed) {
  const Outcome o = RunProgram(kRead, {"-P=10", "--format=csv", Page(1), Page(2)});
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

TEST_F(ReadEndToEnd, ReadsStandardInputAndDrawsTheOverlay) {
  const std::string png = Slurp(Page(1));
  const std::string prefix = dir_ + "/check";
  const Outcome o = RunProgram(kRead, {"-D", "--format=json", "--overlay=" + prefix, "-"},
                               StdOut::kCapture, &png);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out.rfind("{\"point_size\": 10, \"row_length\": 46, \"read\": 49, \"unread\": 0, ", 0), 0u)
      << o.out.substr(0, 100);
  const std::string overlay = Slurp(prefix + "-1.png");
  EXPECT_EQ(overlay.substr(1, 3), "PNG");
  EXPECT_NE(access((prefix + "-2.png").c_str(), F_OK), 0);
}

struct Refusal {
  const char* name;
  std::vector<std::string> args;  // "@1" and "@2" stand for the pages
  std::string out, err;
  int status;
};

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
        Refusal{"question", {"-?"}, ReadHelpText(), "", 0},
        Refusal{"nothing", {}, "", "glyfrule-read: no image given (see glyfrule-read --help)\n", 2},
        Refusal{"letter", {"-Q", "@1"}, "",
                "glyfrule-read: unknown job option '-Q' (see glyfrule-read --help)\n", 2},
        Refusal{"format", {"--format=pdf", "@1"}, "",
                "glyfrule-read: unknown format 'pdf' (text, csv or json) (see glyfrule-read --help)\n", 2},
        Refusal{"number", {"-P=abc", "@1"}, "", "ERROR: -P=abc Does not contain a number\r\n", 1},
        Refusal{"size", {"-P=300", "@1"}, "", "ERROR: Point size 300 is out of range.  Must be 1..218.\r\n", 1},
        Refusal{"missing", {"/nonexistent/scan.png"}, "", kNotFound, 4},
        Refusal{"folder", {"/"}, "", "glyfrule-read: /: Is a directory\n", 4},
        Refusal{"pages", {"-P=12", "@1", "@2"}, "", "glyfrule-read: 2 pages given; -P=12 prints 3\n", 4},
        Refusal{"ruler", {"-P=12", "-D", "@1"}, "",
                "glyfrule-read: page 1: the ruler's units are 46 dots apart; -P=12 prints 38\n", 4},
        Refusal{"order", {"@2", "@1"}, "",
                "glyfrule-read: page 1: 46 character rows; page 1 of -P=10 holds 49 (pages missing, "
                "repeated or out of order?)\n",
                4},
        Refusal{"repeat", {"@1", "@1"}, "",
                "glyfrule-read: page 2: 49 character rows; page 2 of -P=10 holds 46 (pages missing, "
                "repeated or out of order?)\n",
                4}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(ReadEndToEnd, SaysWhenStandardOutputFails) {
  const Outcome o = RunProgram(kRead, {"-D", Page(1)}, StdOut::kDevFull);
  EXPECT_EQ(o.err, "glyfrule-read: standard output: No space left on device\n");
  EXPECT_EQ(o.status, 74);
}

}  // namespace
}  // namespace glyfrule
