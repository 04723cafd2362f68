// The progress line: shown only on a terminal and without --quiet, redrawn
// in place, never more often than it can be read, erased at the end, and
// counted right when pages finish on several threads.
#include "progress/progress_line.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace glyfrule {
namespace {

bool Terminal(int fd) { return fd == 2; }
bool NoTerminal(int) { return false; }

TEST(ProgressLineTest, ShownOnlyOnATerminalWithoutQuiet) {
  EXPECT_TRUE(WantsProgress(false, Terminal));
  EXPECT_FALSE(WantsProgress(true, Terminal));
  EXPECT_FALSE(WantsProgress(false, NoTerminal));
}

TEST(ProgressLineTest, Text) {
  EXPECT_EQ(ProgressText(3, 14, 3.21), "page 3 of 14, 3.2 s");
  EXPECT_EQ(ProgressText(12, 0, 0.04), "page 12, 0.0 s");
}

/// A line whose clock the test sets and whose bytes it keeps.
struct Recorded {
  std::string bytes;
  double now = 100;
  ProgressLine::Sink Sink() {
    return [this](std::string_view b) { bytes += b; };
  }
  ProgressLine::Clock Clock() {
    return [this] { return now; };
  }
};

TEST(ProgressLineTest, RedrawsInPlaceAndErasesAtTheEnd) {
  Recorded r;
  {
    ProgressLine line(12, true, r.Sink(), r.Clock());
    r.now += 0.5;
    line.PageDone();
    EXPECT_EQ(r.bytes, "\rpage 1 of 12, 0.5 s");
    r.now += 0.05;  // too soon to redraw
    line.PageDone();
    EXPECT_EQ(r.bytes, "\rpage 1 of 12, 0.5 s");
    r.now += 9.45;
    line.PageDone();
    EXPECT_EQ(r.bytes, "\rpage 1 of 12, 0.5 s\rpage 3 of 12, 10.0 s");
    r.bytes.clear();
    line.Say("page 2: a note");  // above the line, which comes back under it
    EXPECT_EQ(r.bytes, "\r" + std::string(20, ' ') + "\rpage 2: a note\n\rpage 3 of 12, 10.0 s");
    r.bytes.clear();
  }
  EXPECT_EQ(r.bytes, "\r" + std::string(20, ' ') + "\r");  // erased when it goes
}

TEST(ProgressLineTest, TheLastPageIsAlwaysDrawnAndAShorterLineBlanksTheRest) {
  Recorded r;
  ProgressLine line(2, true, r.Sink(), r.Clock());
  r.now += 10;
  line.PageDone();
  line.PageDone();  // at once, but the last
  EXPECT_EQ(r.bytes, "\rpage 1 of 2, 10.0 s\rpage 2 of 2, 10.0 s");

  Recorded unknown;
  ProgressLine open(0, true, unknown.Sink(), unknown.Clock());
  open.PageDone();
  unknown.now = 1e6;  // a longer line ...
  open.PageDone();
  open.Finish();
  open.Finish();
  EXPECT_EQ(unknown.bytes, "\rpage 1, 0.0 s\rpage 2, 999900.0 s\r" + std::string(18, ' ') + "\r");
  open.PageDone();  // nothing after Finish
  open.Say("done");
  EXPECT_EQ(unknown.bytes.substr(unknown.bytes.size() - 6), "\rdone\n");
}

TEST(ProgressLineTest, HiddenWritesNothingButMessages) {
  Recorded r;
  {
    ProgressLine line(3, false, r.Sink(), r.Clock());
    line.PageDone();
    line.Say("page 1: fit");
    line.PageDone();
  }
  EXPECT_EQ(r.bytes, "page 1: fit\n");
}

TEST(ProgressLineTest, PagesFinishingOnManyThreadsAreAllCounted) {
  constexpr int kThreads = 8, kPagesEach = 50;
  Recorded r;
  ProgressLine line(kThreads * kPagesEach, true, r.Sink(), r.Clock());
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kPagesEach; ++i) line.PageDone();
    });
  for (std::thread& t : threads) t.join();
  const std::string last = "\rpage 400 of 400, 0.0 s";
  ASSERT_GE(r.bytes.size(), last.size());
  EXPECT_EQ(r.bytes.substr(r.bytes.size() - last.size()), last);
}

}  // namespace
}  // namespace glyfrule
