// How the two tools end: every way out of RunTool, with its line on
// standard error and its status.
#include "tool/exits.h"

#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace glyfrule {
namespace {

constexpr int kFailed = 4;  // the tool's own failure status, as glyfrule-read's

struct Ending {
  const char* name;
  int (*run)(int, char**);
  std::string err;
  int status;
};

const Ending kEndings[] = {
    {"returns", [](int, char**) { return 3; }, "", 3},
    {"notes_and_returns", [](int, char**) { Note("2 pages"); return 0; }, "tool: 2 pages\n", 0},
    {"fatal_with_status", [](int, char**) -> int { Fatal("bad usage", 2); }, "tool: bad usage\n", 2},
    {"fatal", [](int, char**) -> int { Fatal("cannot read x"); }, "tool: cannot read x\n", kFailed},
    {"out_of_memory", [](int, char**) -> int { throw std::bad_alloc(); }, "tool: out of memory\n",
     kFailed},
    {"other_exception", [](int, char**) -> int { throw std::runtime_error("stoi"); }, "tool: stoi\n",
     kFailed},
};

TEST(RunTool, EndsWithOneLineAndTheStatus) {
  for (const Ending& e : kEndings) {
    SCOPED_TRACE(e.name);
    testing::internal::CaptureStderr();
    const int status = RunTool("tool", kFailed, e.run, 0, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), e.err);
    EXPECT_EQ(status, e.status);
  }
}

// A quoted name stays one line of text: UTF-8 passes, control characters
// and bytes that are no UTF-8 (a name in Latin-1, a cut sequence) are
// written out, each byte on its own.
TEST(Escaped, KeepsUtf8AndWritesOutEverythingElse) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"scan.png", "scan.png"},
      {"a\nb\r\tc", "a\\nb\\r\\tc"},
      {"\x1b[2Jx\x7f", "\\x1b[2Jx\\x7f"},
      {"Se\xc3\xb1or \xe2\x82\xac \xf0\x9f\x93\x84", "Se\xc3\xb1or \xe2\x82\xac \xf0\x9f\x93\x84"},
      {"Se\xf1or.png", "Se\\xf1or.png"},               // Latin-1
      {"cut\xe2\x82", "cut\\xe2\\x82"},                 // a sequence cut short
      {"\xc0\xaf", "\\xc0\\xaf"},                       // an overlong '/'
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},               // a surrogate
      {"c1\xc2\x85", "c1\\xc2\\x85"},                   // a C1 control, next line
      {std::string("nul\0", 4), "nul\\x00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Escaped(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace glyfrule
