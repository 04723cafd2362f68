// glyfrule as a user runs it: exact bytes on both streams and the status.
#include <signal.h>


#include <gtest/gtest.h>

#include "e2e/process.h"
#include "options/parse_command_line.h"
#include "print/memory_printer_port.h"
#include "print/pages.h"
#include "run/help_text.h"
#include "setup/derive_metrics.h"
#include "setup/font_select.h"
#include "support/test_files.h"

namespace glyfrule {
namespace {

using test::Outcome;
using test::RunProgram;
using test::StdOut;

const std::string kProgram = GLYFRULE_BIN;
const std::string kBannerAndHelp = std::string(kBanner) + std::string(kHelp);

std::string Notice(const std::string& arg) {
  return "Don't understand parameter: \"" + arg + "\"\r\n\r\n" + std::string(kHelp);
}

std::string Golden(const std::string& name) {
  return test::ReadFileBytes(std::string(GOLDEN_DIR) + "/" + name);
}

struct Case {
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

void Expect(const Case& c, const Outcome& o) {
  EXPECT_EQ(o.out, c.out);
  EXPECT_EQ(o.err, c.err);
  EXPECT_EQ(o.status, c.status);
}

TEST(Glyfrule, HelpNoticesAndErrorLines) {
  const std::string longArg = "/Y" + std::string(100, 'z');
  const Case cases[] = {
      {{}, kBannerAndHelp, "", 0},
      {{"/?"}, kBannerAndHelp, "", 0},
      {{"-?"}, kBannerAndHelp, "", 0},
      {{"Times?"}, kBannerAndHelp, "", 0},
      {{"/P=12", "x?y", "/X"}, kBannerAndHelp, "", 0},
      {{"/X"}, Notice("/X"), "", 0},
      {{"/X", "/P=abc"}, Notice("/X"), "", 0},
      {{"-Times"}, Notice("-Times"), "", 0},
      {{"-"}, Notice("-"), "", 0},
      {{"/"}, Notice("/"), "", 0},
      {{longArg}, Notice(longArg.substr(0, 80)), "", 0},
      {{"/P=abc"}, "", "ERROR: /P=abc Does not contain a number\r\n", 1},
      {{"/P=abc", "/?"}, "", "ERROR: /P=abc Does not contain a number\r\n", 1},
      {{"/P=1.5"}, "", "ERROR: 1.5 is not a proper number\r\n", 1},
      {{"/B=12"}, "", "ERROR: 12 is out of range.  Must be -7..7.\r\n", 1},
      {{"/P"}, "", "ERROR: /P Does not contain a number\r\n", 1},
      {{"/P=1=2"}, "", "ERROR: 1=2 is not a proper number\r\n", 1},
      {{"/F=1a2"}, "", "ERROR: 1a2 is not a proper number\r\n", 1},
      {{"/P=2147483648"}, "", "ERROR: 2147483648 is not a proper number\r\n", 1},
      {{"/C=70000"}, "", "ERROR: 70000 is out of range.  Must be 0..65535.\r\n", 1},
      {{"/P=0"}, "", "ERROR: Point size 0 is out of range.  Must be 1..218.\r\n", 1},
      {{"Times", "/P=219"}, "", "ERROR: Point size 219 is out of range.  Must be 1..218.\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Expect(c, RunProgram(kProgram, c.args));
  }
}

TEST(Glyfrule, DefaultRunSendsTheKnownBytes) {
  Expect({{"Times"}, Golden("times.pcl"), "", 0}, RunProgram(kProgram, {"Times"}));
}

// What the program sends must be what its libraries build, whatever the options.
TEST(Glyfrule, PrintedRunsMatchTheLibrary) {
  const std::vector<std::vector<std::string>> jobs = {
      {"Sample", "/B", "/I"},       {"/P=1"},
      {"-p=17", "x"},               {"/P=72", "Big"},
      {"/P=218", "/D"},             {"/S", "/F=5", "Soft"},
      {"/S"},                       {"/P=12", "/F=4148", "/B=7"},
      {"/C=10", "Rows"},            {"/N=600", "Wide"},
      {std::string(80, 'L'), "/B", "/I"}, {""},
  };
  for (const auto& args : jobs) {
    SCOPED_TRACE(::testing::PrintToString(args));
    std::vector<std::string_view> views(args.begin(), args.end());
    JobSettings s;
    ASSERT_TRUE(ParseCommandLine(views, &s).ok());
    const GridMetrics m = DeriveMetrics(s);
    MemoryPrinterPort want;
    ASSERT_TRUE(SendFontSelect(want, BuildFontSelect(&s)));
    ASSERT_TRUE(PrintAllPages(want, s, m));
    Expect({args, want.Bytes(), "", 0}, RunProgram(kProgram, args));
  }
}

TEST(Glyfrule, FailedChannels) {
  const std::string kOpen = "glyfrule: cannot open the printer (standard output): ";
  const std::string kTerminal =
      "glyfrule: printer data is not written to a terminal; redirect standard output to the "
      "printer or a file, e.g. glyfrule Times > times.pcl\r\n";
  const struct {
    const char* name;
    StdOut stdOut;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {"closed, job", StdOut::kClosed, {"Times"}, "", kOpen + "Bad file descriptor\r\n", 74},
      {"closed, help", StdOut::kClosed, {}, "", kOpen + "Bad file descriptor\r\n", 74},
      {"read-only, help", StdOut::kReadOnly, {"/?"}, "", kOpen + "Bad file descriptor\r\n", 74},
      {"full, job", StdOut::kDevFull, {"Times"}, "",
       "glyfrule: cannot write to the printer (standard output): No space left on device\r\n",
       74},
      {"full, help", StdOut::kDevFull, {},  "",
       "glyfrule: cannot write to standard output: No space left on device\r\n", 74},
      {"full, error line", StdOut::kDevFull, {"/P=x"}, "",
       "ERROR: /P=x Does not contain a number\r\n", 1},
      {"terminal, job", StdOut::kTerminal, {"Times"}, "", kTerminal, 74},
      {"terminal, help", StdOut::kTerminal, {}, kBannerAndHelp, "", 0},
      {"terminal, notice", StdOut::kTerminal, {"/Q"}, Notice("/Q"), "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunProgram(kProgram, c.args, c.stdOut);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.status, c.status);
  }
}

TEST(Glyfrule, ADiskThatFillsKeepsWhatWasWritten) {
  const Outcome o = RunProgram(kProgram, {"Times"}, StdOut::kCapture, nullptr, 4000);
  EXPECT_EQ(o.out, Golden("times.pcl").substr(0, 4000));
  EXPECT_EQ(o.err, "glyfrule: cannot write to the printer (standard output): File too large\r\n");
  EXPECT_EQ(o.status, 74);
}

TEST(Glyfrule, APipeThatClosesEarlyEndsTheRunBySigpipe) {
  const Outcome o = test::RunIntoShortPipe(kProgram, {"Times"}, 100);
  EXPECT_EQ(o.signal, SIGPIPE);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, Golden("times.pcl").substr(0, 100));
}

}  // namespace
}  // namespace glyfrule
