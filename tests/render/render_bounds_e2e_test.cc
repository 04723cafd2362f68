// glyfrule-render's bounds, as a user meets them: a stream of many font
// sizes renders in bounded memory, a stream without end is refused, and
// help that cannot be written ends with a line and status 1.
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "e2e/process.h"
#include "support/test_files.h"

namespace glyfrule {
namespace {

using test::Outcome;
using test::RunProgram;
using test::StdOut;

const std::string kRender = RENDER_BIN;

/// Peak memory glyfrule-render may reach on a stream of many sizes, in
/// KiB: a page and the bounded font caches, where every size kept made
/// took close to a gigabyte.
constexpr long kFontStreamPeakKiB = 200 * 1024;

TEST(RenderBounds, ManyFontSizesInBoundedMemory) {
  // 600 heights from 200 points up, a large glyph at each.
  std::string stream;
  for (int quarters = 800; quarters < 1400; ++quarters)
    stream += "\x1b*p0x1500Y\x1b(s1p" + std::to_string(quarters / 4.0) + "VW";
  test::TempDir dir("render-bounds");
  const Outcome o = RunProgram(kRender, {"-o", dir.path() + "/page", "-"}, StdOut::kCapture, &stream);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
#ifdef GLYFRULE_SANITIZED
  GTEST_SKIP() << "the sanitizers' shadow memory and quarantine say nothing of the program's own";
#endif
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);  // ctest runs each test in a process of its own
  EXPECT_LT(usage.ru_maxrss, kFontStreamPeakKiB);
}

TEST(RenderBounds, OneLineWhereItCannotGoOn) {
  test::TempDir dir("render-bounds");
  const Outcome endless = RunProgram(kRender, {"-o", dir.path() + "/z", "/dev/zero"});
  EXPECT_EQ(endless.status, 1);
  EXPECT_EQ(endless.err,
            "glyfrule-render: cannot read /dev/zero: more than 64 MiB of input (a sheet job is a "
            "few MB)\n");
  EXPECT_EQ(endless.out, "");
  for (const char* option : {"--help", "--version"}) {
    const Outcome full = RunProgram(kRender, {option}, StdOut::kDevFull);
    EXPECT_EQ(full.status, 1) << option;
    EXPECT_EQ(full.err, "glyfrule-render: cannot write standard output: No space left on device\n")
        << option;
  }
}

}  // namespace
}  // namespace glyfrule
