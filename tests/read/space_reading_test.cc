// The space read from its end mark: the template folded from the "!"
// row, and where it places the mark in the space row.
#include "read/space_reading.h"

#include <gtest/gtest.h>

#include <vector>

#include "read/copy_fold.h"
#include "read/profile_file.h"

namespace glyfrule {
namespace {

TEST(ReadSpaceTest, FoldsTheMarkAtThePeriodItsRowShows) {
  // A fractional advance of 157.5 dots, which the "!" row reads to 0.08:
  // folded at 158 dots, whose fold once came out the sharper, its copies
  // made a mark 1.5 dots off, and the space was given a whole width.
  const char* file = "nimbus_mono_space_63pt_fractional.txt";
  PageReading page;
  page.usable = page.space.holdsMarkRow = page.space.holdsSpaceRow = true;
  page.rowLength = 7;
  page.space.markRow = test::LoadProfile(file, "mark row");
  page.space.spaceRow = test::LoadProfile(file, "clear");
  page.space.spaceInFlanks = test::LoadProfile(file, "flanks");
  ASSERT_GT(page.space.markRow.ink.size(), 1200u);
  std::vector<CharacterReading> characters(2);
  characters[0].code = ' ';
  CharacterReading& mark = characters[1];
  mark.code = '!', mark.ok = true, mark.estimate = 157.5, mark.uncertainty = 0.083, mark.candidates = {157, 158};
  ReadSpace({page}, &characters);
  ASSERT_TRUE(characters[0].ok) << characters[0].reason;
  EXPECT_NEAR(characters[0].estimate, 157.5, 1.0 / 7 + 0.05);
  EXPECT_EQ(characters[0].candidates, (std::vector<int>{157, 158})) << characters[0].reason;
}

/// A slanted script "!" 68 dots apart, its ink from 26 to 79 dots past
/// its origin: it runs 11 dots into the next copy's cell. Column profile:
/// the dot and the foot of the stroke, its body, its top.
double SlantedMark(double x) {
  if (x < 26 || x >= 79) return 0;
  return x < 40 ? 20 : x < 62 ? 45 : 30;
}

/// A row of `copies` marks `period` apart (or one mark at `lone`), with
/// the columns of rules every 7 dots from 70 on, and their flanks,
/// masked where `masked`.
RowProfile MarkRow(int copies, double period, double lone, bool masked = true) {
  RowProfile p;
  p.origin = 4;
  for (int i = 0; i < 900; ++i) {
    const double x = p.X(i);
    double ink = 0;
    if (lone >= 0) ink = SlantedMark(x - lone);
    for (int k = 0; k < copies; ++k) ink += SlantedMark(x - k * period);
    const int m = static_cast<int>(x) % 7;
    p.ink.push_back(static_cast<float>(ink));
    p.valid.push_back(x < 0 || (masked && x >= 69 && (m == 6 || m == 0 || m == 1)) ? 0 : 1);
  }
  return p;
}

// Each copy of a mark that overhangs its advance has the one before it in
// the start of its cell, which a lone mark has not: folded as it is, the
// template matched the space row's mark 6 dots late (a 53-dot space read
// as 54 in a 58-point script sheet).
TEST(MarkTemplateTest, StandsAloneWhereTheMarkOverhangsItsAdvance) {
  const RowProfile markRow = MarkRow(7, 68, -1);
  const RowProfile spaceRow = MarkRow(0, 68, 7 * 53, false);
  const RowProfile tmpl = MarkTemplate(markRow, 68, 0.05, 7);
  EXPECT_GT(tmpl.ink.size(), 68u);  // the overhang is part of it, as far as the rules show it
  for (size_t x = 0; x < tmpl.ink.size(); ++x) {
    if (tmpl.valid[x]) {
      EXPECT_NEAR(tmpl.ink[x], SlantedMark(static_cast<double>(x)), 1e-3) << "x = " << x;
    }
  }
  double shift = 0, score = 0;
  ASSERT_TRUE(LocateEndMark(tmpl, spaceRow, spaceRow, &shift, &score));
  EXPECT_NEAR(shift, 7 * 53, 0.5);
  EXPECT_GE(score, 0.9);
}

// A mark that keeps within its advance is folded as before: the copies
// pooled, every column that any copy shows.
TEST(MarkTemplateTest, IsTheFoldWhereTheMarkKeepsWithinItsAdvance) {
  RowProfile markRow = MarkRow(7, 90, -1);  // 90 apart: no overhang
  const RowProfile tmpl = MarkTemplate(markRow, 90, 0.05, 7);
  const RowProfile fold = FoldCopies(markRow, 90, 7, 90);
  EXPECT_EQ(tmpl.ink, fold.ink);
  EXPECT_EQ(tmpl.valid, fold.valid);
}

// At a width that is a multiple of the rules' spacing, a rule hides the
// same columns of every copy, and the fold has holes there. The mark is
// looked for in the rules' flanks too, so the flanks' reading of the "!"
// row fills them; a straight line across was laid over the mark's edges
// (a 96-point space at 400 dpi left open between 135 and 136).
TEST(MarkTemplateTest, FillsTheColumnsEveryCopyHidesFromTheFlanks) {
  const RowProfile markRow = MarkRow(7, 84, -1);  // 84 apart: rules 7 apart hide alike
  RowProfile flanks = MarkRow(7, 84, -1, false);
  for (size_t i = 0; i < flanks.ink.size(); ++i)  // the rules' own columns stay hidden
    if (const double x = flanks.X(static_cast<double>(i)); x >= 69 && static_cast<int>(x) % 7 == 0) flanks.valid[i] = 0;
  const RowProfile alone = MarkTemplate(markRow, 84, 0.05, 7);
  const RowProfile filled = MarkTemplate(markRow, 84, 0.05, 7, &flanks);
  ASSERT_EQ(filled.ink.size(), alone.ink.size());
  for (int x : {71, 78}) {
    EXPECT_FALSE(alone.valid[x]) << "x = " << x;
    ASSERT_TRUE(filled.valid[x]) << "x = " << x;
    EXPECT_NEAR(filled.ink[x], SlantedMark(x), 1e-3) << "x = " << x;
  }
  // Read between neighbours, the flanks show nothing beside a rule's own column.
  for (int x : {69, 70, 76, 77}) EXPECT_FALSE(filled.valid[x]) << "x = " << x;
  for (size_t x = 0; x < alone.ink.size(); ++x) {  // what the clear columns show stands
    if (alone.valid[x]) {
      EXPECT_EQ(filled.ink[x], alone.ink[x]) << "x = " << x;
    }
  }
}

}  // namespace
}  // namespace glyfrule
