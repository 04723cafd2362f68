/*
 * Checks the small building blocks of the printer output: padded numbers, the rule command, and
 * how moves, rules and shift lines are split into writes. The text helpers are compared as
 * strings, while the sending functions run against a MemoryPrinterPort so that each write boundary
 * shows.
 */
#include "print/primitives.h"

#include <gtest/gtest.h>

#include "print/memory_printer_port.h"

namespace glyfrule {
namespace {

TEST(NumberText, PadsToTheFieldAndCapsItAt80) {
  EXPECT_EQ(NumberText(0, 1), "0");
  EXPECT_EQ(NumberText(5, 0), "5");
  EXPECT_EQ(NumberText(12345, 1), "12345");
  EXPECT_EQ(NumberText(7, 3), "  7");
  // The width 200 is cut to 80, which leaves 79 blanks before the one digit.
  EXPECT_EQ(NumberText(5, 200), std::string(79, ' ') + "5");
  // A width too small for the number never cuts digits off.
  EXPECT_EQ(NumberText(65535, 2), "65535");
}

TEST(RuleCommand, IsOneCombinedRectangle) {
  EXPECT_EQ(RuleCommand(1), "\x1b*c1a2900b0P");
  EXPECT_EQ(RuleCommand(6), "\x1b*c6a2900b0P");
  EXPECT_EQ(RuleCommand(65535), "\x1b*c65535a2900b0P");
}

TEST(Primitives, WriteBoundaries) {
  const struct {
    const char* name;
    // The lambdas capture nothing, so they convert to this plain function pointer.
    bool (*send)(PrinterPort&);
    std::vector<std::string> writes;
  } cases[] = {
      {"MoveTo(0,0)", [](PrinterPort& p) { return MoveTo(p, 0, 0); }, {"\x1b*p0x0Y"}},
      {"MoveTo(65535,3000)", [](PrinterPort& p) { return MoveTo(p, 65535, 3000); },
       {"\x1b*p65535x3000Y"}},
      {"DrawRule(0,2)", [](PrinterPort& p) { return DrawRule(p, 0, 2); },
       {"\x1b*p0x0Y", "\x1b*c2a2900b0P\r\n"}},
      {"DrawRule(2300,6)", [](PrinterPort& p) { return DrawRule(p, 2300, 6); },
       {"\x1b*p2300x0Y", "\x1b*c6a2900b0P\r\n"}},
      {"SO line", [](PrinterPort& p) { return SendShiftLine(p, kShiftOut); }, {"\x0e\r\n"}},
      {"SI line", [](PrinterPort& p) { return SendShiftLine(p, kShiftIn); }, {"\x0f\r\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPrinterPort port;
    EXPECT_TRUE(c.send(port));
    EXPECT_EQ(port.writes, c.writes);
  }
}

TEST(Primitives, AFailedWriteStopsTheRule) {
  MemoryPrinterPort port(1);
  EXPECT_FALSE(DrawRule(port, 10, 1));
  EXPECT_EQ(port.attempts, 1u);  // the rule sequence is never tried
  EXPECT_TRUE(port.writes.empty());
}

}  // namespace
}  // namespace glyfrule
