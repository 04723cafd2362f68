// glyfrule as a user runs it: exact bytes on both streams and the status.
#include <signal.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "e2e/process.h"
#include "options/parse_command_line.h"
#include "print/memory_printer_port.h"
#include "print/pages.h"
#include "print/paper_size.h"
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
// Built from the program's own constants, so the cases check which text goes to which stream, not
// its wording.
const std::string kBannerAndHelp = std::string(kBanner) + std::string(kHelp);
// Spelt out instead of taken from VersionLine(), so a change to that function's format fails here;
// only kVersion is shared.
const std::string kVersionLine = std::string("glyfrule ") + kVersion + "\r\n";

// `arg` is the text as the program quotes it, already cut. The blank line here and the one kHelp
// opens with leave two between notice and help.
std::string Notice(const std::string& arg) {
  return "Don't understand parameter: \"" + arg + "\"\r\n\r\n" + std::string(kHelp);
}

std::string Golden(const std::string& name) {
  return test::ReadFileBytes(std::string(GOLDEN_DIR) + "/" + name);
}

// What one run must do. The streams are compared whole, so an empty string demands a silent
// stream.
struct Case {
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

// Does not look at c.args: a caller may leave them empty and give the real ones to RunProgram.
void Expect(const Case& c, const Outcome& o) {
  EXPECT_EQ(o.out, c.out);
  EXPECT_EQ(o.err, c.err);
  EXPECT_EQ(o.status, c.status);
}

// Arguments take effect from the left, and the first that ends the run wins: "/X /P=abc" gives the
// notice for /X with status 0, while "/P=abc --version" gives the error with status 1.
TEST(Glyfrule, HelpNoticesAndErrorLines) {
  // 102 characters, of which the notice quotes 80: "/Y" and 78 times "z".
  const std::string longArg = "/Y" + std::string(100, 'z');
  const Case cases[] = {
      {{}, kBannerAndHelp, "", 0},
      {{"/?"}, kBannerAndHelp, "", 0},
      {{"-?"}, kBannerAndHelp, "", 0},
      {{"Times?"}, kBannerAndHelp, "", 0},
      {{"/P=12", "x?y", "/X"}, kBannerAndHelp, "", 0},
      // The notice and its help never reach the printer's channel.
      {{"/X"}, "", Notice("/X"), 0},
      {{"/X", "/P=abc"}, "", Notice("/X"), 0},
      {{"-Times"}, "", Notice("-Times"), 0},
      {{"-"}, "", Notice("-"), 0},
      {{"/"}, "", Notice("/"), 0},
      {{longArg}, "", Notice(longArg.substr(0, 80)), 0},
      {{"-h"}, "", Notice("-h"), 0},
      // Words after "--": help, version and paper; any other is unrecognised.
      {{"--help"}, kBannerAndHelp, "", 0},
      {{"Times", "--help", "/X"}, kBannerAndHelp, "", 0},
      {{"--version"}, kVersionLine, "", 0},
      {{"/P=12", "--version", "/P=abc"}, kVersionLine, "", 0},
      {{"/P=abc", "--version"}, "", "ERROR: /P=abc Does not contain a number\r\n", 1},
      {{"/X", "--version"}, "", Notice("/X"), 0},
      {{"--version?"}, kBannerAndHelp, "", 0},
      {{"--"}, "", Notice("--"), 0},
      {{"--HELP"}, "", Notice("--HELP"), 0},
      {{"--helpme"}, "", Notice("--helpme"), 0},
      {{"--paper"}, "", Notice("--paper"), 0},
      {{"--paper=a5"}, "", Notice("--paper=a5"), 0},
      {{"--paper=a4x"}, "", Notice("--paper=a4x"), 0},
      {{"--paper=a4", "/P=0"}, "", "ERROR: Point size 0 is out of range.  Must be 1..218.\r\n", 1},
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

// Compares with a stored file, not with bytes the library builds, so a change in the code both
// share shows here even where the next test still passes.
TEST(Glyfrule, DefaultRunSendsTheKnownBytes) {
  Expect({{"Times"}, Golden("times.pcl"), "", 0}, RunProgram(kProgram, {"Times"}));
}

// What the program sends must be what its libraries build, whatever the options.
TEST(Glyfrule, PrintedRunsMatchTheLibrary) {
  // Each inner list is one command line. Among them are both ends of the point size range, 1 and
  // 218, and a single empty argument, which prints a job where no argument at all would show the
  // help.
  const std::vector<std::vector<std::string>> jobs = {
      {"Sample", "/B", "/I"},       {"/P=1"},
      {"-p=17", "x"},               {"/P=72", "Big"},
      {"/P=218", "/D"},             {"/S", "/F=5", "Soft"},
      {"/S"},                       {"/P=12", "/F=4148", "/B=7"},
      {"/C=10", "Rows"},            {"/N=600", "Wide"},
      {std::string(80, 'L'), "/B", "/I"}, {""},
      {"--paper=a4", "/P=72"},      {"/D", "--paper=A4"},
      {"--paper=a4", "--paper=letter"},
  };
  for (const auto& args : jobs) {
    SCOPED_TRACE(::testing::PrintToString(args));
    std::vector<std::string_view> views(args.begin(), args.end());
    JobSettings s;
    ASSERT_TRUE(ParseCommandLine(views, &s).ok());
    // Follows the order of RunJob: metrics, paper, fonts, pages. BuildFontSelect changes
    // s.labelText, so it runs before PrintAllPages is given the same settings.
    const GridMetrics m = DeriveMetrics(s);
    MemoryPrinterPort want;
    ASSERT_TRUE(SendPaperSelect(want, s));
    ASSERT_TRUE(SendFontSelect(want, BuildFontSelect(&s)));
    ASSERT_TRUE(PrintAllPages(want, s, m));
    Expect({args, want.Bytes(), "", 0}, RunProgram(kProgram, args));
  }
}

// An A4 job is the Letter job with the page size before it and a form
// feed after each label line, and nothing else changed.
TEST(Glyfrule, A4JobIsTheLetterJobWithPageSizeAndFormFeeds) {
  std::string want = std::string(kA4PageSize) + Golden("times.pcl");
  // The stored job has two pages: at the default 10 points a page takes 49 characters, and there
  // are 95.
  for (const char* end : {"(300/inch). 1/2\r\n", "(300/inch). 2/2\r\n"}) {
    const std::size_t at = want.find(end);
    ASSERT_NE(at, std::string::npos) << end;
    // `at` is where the match begins; adding its length puts the form feed behind the CR LF.
    want.insert(at + std::strlen(end), "\f");
  }
  // Checks the expectation itself: the second label line has to be the last thing in the job.
  ASSERT_TRUE(want.ends_with("\r\n\f"));
  Expect({{}, want, "", 0}, RunProgram(kProgram, {"Times", "--paper=a4"}));
  // The last --paper wins, so the Letter bytes come back unchanged.
  Expect({{}, Golden("times.pcl"), "", 0}, RunProgram(kProgram, {"--paper=a4", "Times", "--paper=letter"}));
}

// How far a run gets decides which failure shows. A closed or read-only output already fails in
// Open(), before any argument is read, so even a help run reports it. A full one opens well and
// fails once something is written to it, so a run that writes only to standard error does not
// notice.
TEST(Glyfrule, FailedChannels) {
  const std::string kOpen = "glyfrule: cannot open the printer (standard output): ";
  // Expected for a job alone: help and version text may go to a terminal.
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
      {"terminal, notice", StdOut::kTerminal, {"/Q"}, "", Notice("/Q"), 0},
      {"terminal, version", StdOut::kTerminal, {"--version"}, kVersionLine, "", 0},
      {"closed, version", StdOut::kClosed, {"--version"}, "", kOpen + "Bad file descriptor\r\n", 74},
      {"full, version", StdOut::kDevFull, {"--version"}, "",
       "glyfrule: cannot write to standard output: No space left on device\r\n", 74},
      {"full, --help", StdOut::kDevFull, {"--help"}, "",
       "glyfrule: cannot write to standard output: No space left on device\r\n", 74},
      // The notice no longer needs standard output, which stays untouched.
      {"full, notice", StdOut::kDevFull, {"/Q"}, "", Notice("/Q"), 0},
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
  // The output may grow to 4000 bytes; the write beyond that fails with EFBIG, "File too large".
  // What went out before stays, so the result is a prefix of the stored job.
  const Outcome o = RunProgram(kProgram, {"Times"}, StdOut::kCapture, nullptr, 4000);
  EXPECT_EQ(o.out, Golden("times.pcl").substr(0, 4000));
  EXPECT_EQ(o.err, "glyfrule: cannot write to the printer (standard output): File too large\r\n");
  EXPECT_EQ(o.status, 74);
}

// A notice that cannot be written in full is a failed channel, as it was
// on standard output; standard error is full, so no line can say so.
TEST(Glyfrule, ANoticeThatCannotBeWrittenFailsTheRun) {
  // The limit of 100 bytes lets the notice through in part. WriteInFull goes on with the rest,
  // meets the error and returns false, which leads to FailChannel and its 74.
  const Outcome o = RunProgram(kProgram, {"/Q"}, StdOut::kCapture, nullptr, 100);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, Notice("/Q").substr(0, 100));
  EXPECT_EQ(o.status, 74);
}

// SIGPIPE kills the program inside its write, before it can report anything. That leaves standard
// error empty and a signal to check in place of an exit status.
TEST(Glyfrule, APipeThatClosesEarlyEndsTheRunBySigpipe) {
  const Outcome o = test::RunIntoShortPipe(kProgram, {"Times"}, 100);
  EXPECT_EQ(o.signal, SIGPIPE);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, Golden("times.pcl").substr(0, 100));
}

}  // namespace
}  // namespace glyfrule
