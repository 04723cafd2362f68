/*
 * Checks ScoreReading and CauseOf on hand-written reader output, with no process started. Table
 * builds JSON for the single code 65 and kTruth supplies the widths it is judged against, so the
 * tests vary the row, the expected codes or the way the run ended.
 */
#include "read_accuracy/case_score.h"

#include <gtest/gtest.h>

namespace glyfrule::bench {
namespace {

/// A table of one character, code 65, as the reader prints it.
std::string Table(const std::string& row) { return "{\"characters\": [{\"code\": 65" + row + "}]}"; }

// For code 65 the whole width 30 and the exact 29.6 differ, so a test can tell which of the two a
// verdict rests on; for 66 they agree.
const TruthTable kTruth = {{65, {30, 29.6, true}}, {66, {20, 20.0, true}}};

struct Row {
  const char* what;
  // A non-empty value starts with its own comma, because Table adds none.
  std::string fields;  // after "code": 65
  bool fractional;
  Verdict verdict;
};

// In the fractional rows with width 29 only the estimate can make the verdict right, as 29 is not
// the whole 30: 29.74 lies 0.14 from 29.6 and passes, 29.76 lies 0.16 away and fails.
TEST(ScoreReading, JudgesEachKindOfRow) {
  // Row length 10: a fractional estimate may miss by 0.1 + 0.05 dot.
  const Row rows[] = {
      {"whole width right", ", \"width_dots\": 30, \"estimate_dots\": 30.0, \"confidence\": 1", false, Verdict::kRight},
      {"whole width wrong", ", \"width_dots\": 31, \"estimate_dots\": 31.0, \"confidence\": 1", false, Verdict::kWrong},
      {"a whole render ignores the exact advance", ", \"width_dots\": 29, \"estimate_dots\": 29.6", false, Verdict::kWrong},
      {"fractional estimate within allowance", ", \"width_dots\": 29, \"estimate_dots\": 29.74", true, Verdict::kRight},
      {"fractional estimate outside allowance", ", \"width_dots\": 29, \"estimate_dots\": 29.76", true, Verdict::kWrong},
      {"fractional, whole width right, estimate off", ", \"width_dots\": 30, \"estimate_dots\": 31.0", true, Verdict::kRight},
      {"not read, with reason", ", \"width_dots\": null, \"reason\": \"hidden\"", false, Verdict::kNotRead},
      {"only the code", "", false, Verdict::kNotRead},
      {"candidates holding the truth", ", \"width_dots\": null, \"candidates\": [29, 30]", false, Verdict::kUndecided},
      {"candidates as text", ", \"candidates\": \"29|30\"", false, Verdict::kUndecided},
      {"candidates without the truth", ", \"candidates\": [31, 32]", false, Verdict::kWrong},
      {"a half-dot width is no whole-dot width", ", \"width_dots\": 30.5", false, Verdict::kWrong},
  };
  for (const Row& r : rows) {
    // Exit status 3 has no bearing on the verdicts; it can only show in statusNote, which is not
    // looked at here.
    const CaseScore s = ScoreReading({65}, kTruth, r.fractional, 10, {3, 0, Table(r.fields), ""});
    ASSERT_EQ(s.chars.size(), 1u) << r.what;
    EXPECT_EQ(s.chars[0].verdict, r.verdict) << r.what;
    EXPECT_FALSE(s.refused) << r.what;
  }
}

TEST(ScoreReading, NotReadReasonsAreKept) {
  const CaseScore s = ScoreReading({65, 66}, kTruth, false, 10, {3, 0, Table(", \"reason\": \"hidden under a rule\""), ""});
  ASSERT_EQ(s.chars.size(), 2u);
  EXPECT_EQ(s.chars[0].detail, "hidden under a rule");
  EXPECT_EQ(s.chars[1].verdict, Verdict::kNotRead);
  EXPECT_EQ(s.chars[1].detail, "missing from the table");
}

// 30 is the truth for code 65, yet it is wrong here, as only 66 is expected. Index 0 is 66,
// missing from the table; the extra row comes after it.
TEST(ScoreReading, AWidthForACharacterThePagesDoNotHoldIsWrong) {
  const CaseScore s = ScoreReading({66}, kTruth, false, 10, {3, 0, Table(", \"width_dots\": 30"), ""});
  ASSERT_EQ(s.chars.size(), 2u);
  EXPECT_EQ(s.chars[1].code, 65);
  EXPECT_EQ(s.chars[1].verdict, Verdict::kWrong);
}

TEST(ScoreReading, ARefusalMakesEveryCharacterNotReadWithTheReadersReason) {
  const CaseScore s = ScoreReading({65, 66}, kTruth, false, 10,
                                   {4, 0, "", "glyfrule-read: page 2: no grid\nmore\n"});
  EXPECT_TRUE(s.refused);
  EXPECT_EQ(s.refusal, "page 2: no grid");
  ASSERT_EQ(s.chars.size(), 2u);
  for (const CharScore& c : s.chars) EXPECT_EQ(c.verdict, Verdict::kNotRead);

  // The cut-off JSON fails to parse, and the signal is given as the reason ahead of the empty
  // standard error.
  EXPECT_EQ(ScoreReading({65}, kTruth, false, 10, {-1, 11, "{\"charac", ""}).refusal, "ended by signal 11");
}

TEST(ScoreReading, AnExitStatusThatContradictsTheTableIsNoted) {
  EXPECT_EQ(ScoreReading({65}, kTruth, false, 10, {0, 0, Table(""), ""}).statusNote,
            "exit status 0, but not every character was read");
  EXPECT_EQ(ScoreReading({65}, kTruth, false, 10, {3, 0, Table(", \"width_dots\": 30"), ""}).statusNote,
            "exit status 3, but every character was read");
  // A wrong width is the reader's belief that it read: status 0 is right for it.
  for (const char* width : {", \"width_dots\": 30", ", \"width_dots\": 31"})
    EXPECT_EQ(ScoreReading({65}, kTruth, false, 10, {0, 0, Table(width), ""}).statusNote, "") << width;
}

TEST(CauseOf, GroupsRefusalsThatDifferInTheirNumbers) {
  // Both sides become "page N: N character rows; page N of -P=N holds N".
  EXPECT_EQ(CauseOf("page 6: 4 character rows; page 6 of -P=72 holds 7"),
            CauseOf("page 2: 11 character rows; page 2 of -P=12 holds 42"));
  EXPECT_EQ(CauseOf("residual 1.25 px"), "residual N px");
}

}  // namespace
}  // namespace glyfrule::bench
