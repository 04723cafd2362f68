// Which row slots hold a printed row: faint type against blank slots.
#include "read/row_slot.h"

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_names.h"

namespace glyfrule {
namespace {

struct Ink {
  int from, to;  // x, [from, to)
  float level;
};

struct SlotCase {
  const char* name;
  int pointDots;
  std::vector<Ink> ink;
  int ruleEvery;  // masks one column in this many (0: none)
  bool printed;
};

void PrintTo(const SlotCase& c, std::ostream* os) {
  *os << c.name << ": type of " << c.pointDots << " dots, " << c.ink.size()
      << " runs of ink, a rule every " << c.ruleEvery << ", " << (c.printed ? "printed" : "blank");
}

class SlotIsPrintedTest : public testing::TestWithParam<SlotCase> {};

TEST_P(SlotIsPrintedTest, Decides) {
  const SlotCase& c = GetParam();
  RowProfile p;
  p.origin = 4;
  p.ink.assign(2404, 0.f);
  p.valid.assign(2404, 1);
  for (const Ink& k : c.ink)
    for (int x = k.from; x < k.to; ++x) p.ink[x + p.origin] = k.level;
  if (c.ruleEvery)
    for (int x = 0; x < 2400; x += c.ruleEvery)
      for (int d = -1; d <= 1; ++d)
        if (x + d >= 0) p.valid[x + d + p.origin] = 0, p.ink[x + d + p.origin] = 0;
  EXPECT_EQ(SlotIsPrinted(p, c.pointDots), c.printed);
}

std::vector<Ink> Repeat(int copies, int period, int from, int to, float level) {
  std::vector<Ink> out;
  for (int k = 0; k < copies; ++k) out.push_back({k * period + from, k * period + to, level});
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Slots, SlotIsPrintedTest,
    testing::Values(
        SlotCase{"Blank", 41, {}, 46, false},
        // What a rule's blurred bottom end leaves: short faint runs.
        SlotCase{"FlankSpecks", 200, Repeat(40, 19, 3, 6, 3.7f), 19, false},
        SlotCase{"OneSpeck", 25, {{300, 301, 5.f}}, 0, false},
        // A lone "!" at 6 points: two dark columns.
        SlotCase{"LoneMark", 25, {{600, 602, 18.f}}, 0, true},
        // A light font's "~" at 10 points: a hairline, never dark.
        SlotCase{"Hairline", 41, Repeat(46, 25, 4, 21, 2.0f), 46, true},
        // A light font's "|" at 72 points: the rules leave three columns.
        SlotCase{"ThinStem", 300, Repeat(6, 180, 86, 89, 217.f), 6, true}),
    test::CaseName());

}  // namespace
}  // namespace glyfrule
