/*
 * Draws grids into a MemoryPrinterPort, which keeps each write as its own string, and checks their
 * number, order and text. Each rule or label takes two writes, a cursor move and then the content,
 * so the indices below step by two. Unit n lies at x = n * rowLength, and rulerTop is the last
 * unit.
 */
#include "print/grid.h"

#include <gtest/gtest.h>

#include "print/memory_printer_port.h"

namespace glyfrule {
namespace {

std::size_t ByteCount(const MemoryPrinterPort& port) { return port.Bytes().size(); }

TEST(DrawGrid, SizesOfTheWholeGrid) {
  const struct {
    uint16_t rowLength, rulerTop;
    std::size_t writes, bytes;
  } cases[] = {
      {46, 50, 120, 1274},  // the default 10-point grid
      {23, 100, 228, 2462},  // a long ruler starts at unit 10
      {480, 5, 12, 89},      // a single unit rule at x = 2400
      {481, 0, 8, 52},       // no unit rule at all, only the left edge
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rowLength);
    MemoryPrinterPort port;
    ASSERT_TRUE(DrawGrid(port, {.rowLength = c.rowLength, .rulerTop = c.rulerTop}));
    EXPECT_EQ(port.writes.size(), c.writes);
    EXPECT_EQ(ByteCount(port), c.bytes);
    EXPECT_EQ(port.writes.front(), "\x1b*p0x0Y");
    EXPECT_EQ(port.writes[1], "\x0f\r\n");
    EXPECT_EQ(port.writes.back(), "\x0f\r\n");
  }
}

// Unit n's move is at index 4 + 2 * (n - 5), so unit 8 is at 10 and unit 50 at 94. Rules are 4
// dots wide at unit 5, 1 at unit 6 and 6 at unit 10.
TEST(DrawGrid, DefaultGridWritesInOrder) {
  MemoryPrinterPort port;
  ASSERT_TRUE(DrawGrid(port, {.rowLength = 46, .rulerTop = 50}));
  const std::vector<std::string>& w = port.writes;
  const std::vector<std::string> head = {
      "\x1b*p0x0Y",   "\x0f\r\n",   "\x1b*p0x0Y",   "\x1b*c2a2900b0P\r\n",
      "\x1b*p230x0Y", "\x1b*c4a2900b0P\r\n", "\x1b*p276x0Y", "\x1b*c1a2900b0P\r\n"};
  EXPECT_EQ(std::vector<std::string>(w.begin(), w.begin() + 8), head);
  EXPECT_EQ(w[10], "\x1b*p368x0Y");  // unit 8
  EXPECT_EQ(w[12], "\x1b*p414x0Y");
  EXPECT_EQ(w[14], "\x1b*p460x0Y");  // unit 10 takes 6 dots
  EXPECT_EQ(w[15], "\x1b*c6a2900b0P\r\n");
  EXPECT_EQ(w[94], "\x1b*p2300x0Y");
  EXPECT_EQ(w[95], "\x1b*c6a2900b0P\r\n");
  const std::vector<std::string> scaleHead = {"\x0e\r\n", "\x1b*p0x0Y", " Dots:\r\n",
                                              "\x1b*p230x0Y", "5\r\n"};
  EXPECT_EQ(std::vector<std::string>(w.begin() + 96, w.begin() + 101), scaleHead);
  EXPECT_EQ(w[117], "\x1b*p2300x0Y");
  EXPECT_EQ(w[118], "50\r\n");
}

// Index 4 is now unit 10, at 10 * 23 = 230, and unit 11 follows at 253. The labels also start at
// 10 and go up in fives to 100.
TEST(DrawGrid, LongRulerSkipsUnitsOneToNine) {
  MemoryPrinterPort port;
  ASSERT_TRUE(DrawGrid(port, {.rowLength = 23, .rulerTop = 100}));
  EXPECT_EQ(port.writes[4], "\x1b*p230x0Y");
  EXPECT_EQ(port.writes[5], "\x1b*c6a2900b0P\r\n");
  EXPECT_EQ(port.writes[6], "\x1b*p253x0Y");
  EXPECT_EQ(port.writes[187], "\x1b*p0x0Y");
  EXPECT_EQ(port.writes[189], "\x1b*p230x0Y");
  EXPECT_EQ(port.writes[190], "10\r\n");
  EXPECT_EQ(port.writes[226], "100\r\n");
}

TEST(DrawGrid, StopsAtTheFailedWrite) {
  // The port fails its k-th write. The values reach every stage: the start, the rules, the scale's
  // heading at 97 and 99, and the very last write.
  for (std::size_t k : {1, 2, 4, 50, 97, 99, 120}) {
    SCOPED_TRACE(k);
    MemoryPrinterPort port(k);
    EXPECT_FALSE(DrawGrid(port, {.rowLength = 46, .rulerTop = 50}));
    // Nothing is tried after the failure, and the k - 1 writes before it are kept.
    EXPECT_EQ(port.attempts, k);
    EXPECT_EQ(port.writes.size(), k - 1);
  }
}

}  // namespace
}  // namespace glyfrule
