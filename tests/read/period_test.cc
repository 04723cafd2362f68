// The period of synthetic row profiles: copies of a pattern at whole and
// fractional spacings, with rules hiding columns, and rows that are not
// rows of copies.
#include "read/period.h"

#include <cmath>

#include <gtest/gtest.h>

namespace glyfrule {
namespace {

/// A row of `copies` copies of a two-stem glyph `period` dots apart, the
/// k-th placed at round(k * period); every `ruleEvery` dots a rule hides
/// `ruleWidth` columns (0: no rules).
RowProfile Row(double period, int copies, int ruleEvery = 0, int ruleWidth = 0) {
  RowProfile p;
  p.origin = 4;
  const int size = static_cast<int>(period * copies) + 60;
  p.ink.assign(size, 0.f);
  p.valid.assign(size, 1);
  for (int k = 0; k < copies; ++k) {
    const int x = static_cast<int>(std::lround(k * period)) + p.origin;
    const int stem = std::max(1, static_cast<int>(period / 6));
    for (int i = 0; i < stem; ++i) p.ink[x + 1 + i] += 20.f;
    for (int i = 0; i < stem; ++i) p.ink[x + static_cast<int>(period * 0.6) + i] += 12.f;
    for (int i = 1; i < static_cast<int>(period * 0.7); ++i) p.ink[x + i] += 3.f;
  }
  if (ruleEvery)
    for (int x = ruleEvery; x + p.origin < size; x += ruleEvery)
      for (int i = 0; i < ruleWidth && x + i + p.origin < size; ++i) {
        p.valid[x + i + p.origin] = 0;
        p.ink[x + i + p.origin] = 0;
      }
  return p;
}

struct PeriodCase {
  double period;
  int copies;
  int ruleEvery, ruleWidth;
};

class ReadsThePeriod : public testing::TestWithParam<PeriodCase> {};

TEST_P(ReadsThePeriod, ToAFractionOfADot) {
  const PeriodCase& c = GetParam();
  const PeriodReading r = ReadPeriod(Row(c.period, c.copies, c.ruleEvery, c.ruleWidth), c.copies, 40);
  ASSERT_TRUE(r.ok) << r.reason;
  // What the reader promises: within 1/rowLength dot plus 0.05, and the
  // whole-dot reading exact where the printer moves by whole dots.
  EXPECT_NEAR(r.period, c.period, 1.0 / c.copies + 0.05);
  if (c.period == std::floor(c.period)) {
    EXPECT_EQ(std::lround(r.period), c.period);
  }
  EXPECT_GT(r.confidence, 0.8);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReadsThePeriod,
    testing::Values(PeriodCase{12, 46, 0, 0},          // the default job, no rules
                    PeriodCase{23, 46, 46, 1},         // light rules across the row
                    PeriodCase{12.4, 46, 46, 6},       // a printer that moves by fractions
                    PeriodCase{7, 76, 76, 4},          // small type, long rows
                    PeriodCase{183, 6, 6, 3},          // big type: half the columns hidden
                    PeriodCase{91.6, 6, 6, 3},         // ... and a fractional advance
                    PeriodCase{41, 9, 9, 1}),
    [](const testing::TestParamInfo<PeriodCase>& info) {
      return "case" + std::to_string(info.index) + "_" + std::to_string(info.param.copies) +
             "copies";
    });

TEST(ReadPeriodTest, SaysWhyARowCannotBeRead) {
  RowProfile blank;
  blank.origin = 4;
  blank.ink.assign(600, 0.f);
  blank.valid.assign(600, 1);
  EXPECT_EQ(ReadPeriod(blank, 46, 41).reason, "the row is blank");

  // A sheet printed with other options: 20 copies where 46 were expected.
  const PeriodReading r = ReadPeriod(Row(12, 20), 46, 41);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.reason, "its copies do not repeat alike");
}

TEST(ReadPeriodTest, CopiesThatRunTogetherAreReadFromTheRowsEnd) {
  RowProfile bar;
  bar.origin = 4;
  bar.ink.assign(700, 0.f);
  bar.valid.assign(700, 1);
  for (int i = 0; i < 46 * 12; ++i) bar.ink[i + bar.origin] = 5.f;  // "_" joined up
  const PeriodReading r = ReadPeriod(bar, 46, 41);
  ASSERT_TRUE(r.ok);
  EXPECT_NEAR(r.period, 12, 0.05);
  EXPECT_LE(r.confidence, 0.5);  // only the end says it
}

TEST(ReadPeriodTest, DustBeyondTheRowDoesNotLengthenIt) {
  RowProfile p = Row(12, 46);
  p.ink.resize(2400, 0.f);
  p.valid.resize(2400, 1);
  p.ink[1500] = p.ink[1501] = 30.f;  // far off: a speck of dust
  p.ink[600] = 2.f;                  // near, faint: noise
  const PeriodReading r = ReadPeriod(p, 46, 41);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_NEAR(r.period, 12, 0.02);
  EXPECT_LT(r.inkEnd, 560);
}

TEST(LocateTemplateTest, FindsTheEndMarkBehindTheSpaces) {
  // The "!" row's first copy as template; the space row has one "!" at
  // 46 spaces of 13 dots.
  const RowProfile marks = Row(9, 46);
  RowProfile tmpl;
  for (int x = 0; x < 9; ++x) {
    tmpl.ink.push_back(marks.ink[x + marks.origin]);
    tmpl.valid.push_back(1);
  }
  RowProfile space;
  space.origin = 4;
  space.ink.assign(900, 0.f);
  space.valid.assign(900, 1);
  for (int x = 0; x < 9; ++x) space.ink[46 * 13 + x + space.origin] = tmpl.ink[x];
  space.valid[46 * 13 + 2 + space.origin] = 0;  // a rule across the mark
  double shift = 0, score = 0;
  ASSERT_TRUE(LocateTemplate(tmpl, space, &shift, &score));
  EXPECT_NEAR(shift, 46 * 13, 0.05);
  EXPECT_GT(score, 0.9);
}

}  // namespace
}  // namespace glyfrule
