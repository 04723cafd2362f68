// Folding a row's copies into a template, and placing a template or the
// space row's end mark: synthetic rows and profiles saved from scans.
#include "read/copy_fold.h"

#include <cmath>
#include <ostream>

#include <gtest/gtest.h>

#include "read/period.h"
#include "read/profile_file.h"
#include "read/row_fixtures.h"
#include "support/case_names.h"

namespace glyfrule {
namespace {

using test::Blank;
using test::Hide;
using test::LoadProfile;
using test::Row;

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

TEST(LocateTemplateTest, AMarkThatFitsExactlyScoresNoMoreThanOne) {
  // Two copies 17 dots apart of a 4-dot font's row, a few columns under
  // rules: the fold matches the row exactly, and the match, summed in
  // floats, came out an ulp above 1.
  const unsigned char levels[] = {0x00, 0x72, 0x72, 0x72, 0x0d, 0x0d, 0x0d, 0x0d, 0xf2, 0xfb,
                                  0xff, 0xff, 0xff, 0xf2, 0x00, 0x72, 0x0d, 0x00, 0x72, 0x72,
                                  0x72, 0x0d, 0x0d, 0x0d, 0x0d, 0x00, 0x72, 0x0d};
  RowProfile row;
  for (unsigned char v : levels) {
    row.ink.push_back((v & 0x7f) * (2.0f / 127));
    row.valid.push_back(!(v & 0x80));  // the high bit: under a rule
  }
  const PeriodReading r = ReadPeriod(row, 2, 4);
  ASSERT_TRUE(r.ok) << r.reason;
  const RowProfile tmpl = FoldCopies(row, r.period, 2, static_cast<int>(std::floor(r.period)));
  double shift = 0, score = 0;
  ASSERT_TRUE(LocateTemplate(tmpl, row, &shift, &score));
  EXPECT_NEAR(shift, 0, 0.05);
  EXPECT_LE(score, 1.0);
}

TEST(FoldCopiesTest, FillsWhatRulesHideOfOneCopy) {
  RowProfile p = Row(12, 46);
  const RowProfile whole = FoldCopies(p, 12, 46, 12);
  Hide(&p, 0, 3);  // the left edge over copy 0's first stem
  const RowProfile folded = FoldCopies(p, 12, 46, 12);
  for (int x = 0; x < 12; ++x) {
    ASSERT_TRUE(folded.valid[x]) << x;
    EXPECT_NEAR(folded.ink[x], whole.ink[x], 1e-3) << x;
  }
}

TEST(LocateTemplateTest, PrefersTheMarkThatExplainsInkOverAPerfectSliver) {
  // A 6-point "!" whose stem a rule mostly hides, at 76 spaces of 7.95
  // dots; elsewhere a rule hides all of a template-sized place but the
  // faint tail it matches exactly, and a speck stands apart.
  const float mark[] = {0, 0, 0, 7.9f, 13.0f, 13.6f, 6.7f, 1.2f, 0, 0};
  RowProfile tmpl;
  for (float v : mark) tmpl.ink.push_back(v), tmpl.valid.push_back(1);
  RowProfile space = Blank(2400);
  const int at = 604;
  for (int x = 0; x < 10; ++x) space.ink[at + x + space.origin] = mark[x];
  Hide(&space, at + 3, at + 5);
  Hide(&space, 1138, 1144);
  space.ink[1145 + space.origin] = 1.2f;
  space.ink[1370 + space.origin] = 3.1f;
  double shift = 0, score = 0;
  ASSERT_TRUE(LocateTemplate(tmpl, space, &shift, &score));
  EXPECT_NEAR(shift, at, 0.05);
  EXPECT_GT(score, 0.5);
}

struct EndMarkCase {
  const char* name;
  const char* file;
  int rowLength;
  double width;  ///< the space's, in dots; 0 where the mark is not to be read
  double slack = 1;  ///< dots the mark may be placed off
};

void PrintTo(const EndMarkCase& c, std::ostream* os) {
  *os << c.name << ": " << c.file << ", rows of " << c.rowLength << ", space " << c.width << " dots";
}

class LocateEndMarkTest : public testing::TestWithParam<EndMarkCase> {};

TEST_P(LocateEndMarkTest, ReadsTheMarkOrNothing) {
  // A 6-point "!" is narrower than a rule and its blur. Under the flanks
  // it is read there; wholly under the rule, a speck in the clear columns
  // once passed for it (17.96 dots for a 6.95-dot space). A wide script
  // "!" shows clearly, and the flanks misplace it; a 96-point one between
  // rules 4 dots apart shows clear of them in slivers, and the flanks
  // place it. Under a heavy rule, a flank as dark as every rule's once
  // passed for a 4-point one. A template the rules hid in every copy
  // once laid its holes over the mark's ink and slid a rule's pitch late.
  const EndMarkCase& c = GetParam();
  const RowProfile tmpl = LoadProfile(c.file, "template");
  const RowProfile clear = LoadProfile(c.file, "clear"), flanks = LoadProfile(c.file, "flanks");
  ASSERT_GT(clear.ink.size(), 800u);
  ASSERT_EQ(flanks.ink.size(), clear.ink.size());
  double shift = -1, score = 0;
  EXPECT_EQ(LocateEndMark(tmpl, clear, flanks, &shift, &score), c.width > 0);
  if (c.width > 0) {
    EXPECT_EQ(std::lround(shift / c.rowLength), std::lround(c.width));
    EXPECT_NEAR(shift / c.rowLength, c.width, c.slack / c.rowLength + 0.05);
    EXPECT_GE(score, 0.5);
  } else {
    EXPECT_EQ(shift, -1);
  }
}

INSTANTIATE_TEST_SUITE_P(SpaceRows, LocateEndMarkTest,
                         testing::Values(EndMarkCase{"c059_6pt_mark_in_the_flanks",
                                                     "c059_space_6pt_in_flanks.txt", 76, 6.95},
                                         EndMarkCase{"c059_6pt_mark_under_the_rule",
                                                     "c059_space_6pt_hidden.txt", 76, 0},
                                         // Its template, bridged over the rules of every
                                         // copy, fits best 2 dots late.
                                         EndMarkCase{"z003_72pt_wide_mark", "z003_space_72pt.txt", 6, 66, 2},
                                         EndMarkCase{"z003_56pt_mark_that_explains_more_late",
                                                     "z003_space_56pt_stretch.txt", 8, 51},
                                         EndMarkCase{"free_sans_5pt_mark_under_the_rule",
                                                     "free_sans_space_5pt_hidden.txt", 96, 0},
                                         EndMarkCase{"bookman_96pt_mark_in_slivers",
                                                     "bookman_space_96pt_slivers.txt", 4, 136},
                                         EndMarkCase{"mono_4pt_mark_under_the_rule",
                                                     "liberation_mono_space_4pt_hidden.txt", 120, 0},
                                         EndMarkCase{"dejavu_condensed_70pt_mark_beside_a_heavy_rule",
                                                     "dejavu_condensed_space_70pt_flatbed.txt", 6, 83}),
                         test::CaseName());

}  // namespace
}  // namespace glyfrule
