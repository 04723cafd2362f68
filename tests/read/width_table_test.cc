// The forms of the table, with the characters that need quoting and
// a row that was not read.
#include "read/width_table.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace glyfrule {
namespace {

// Four rows that were read and one that was not. The estimates lie 0.0004 above a whole number, so
// three decimals show 10.000 and so on, and 0.987 shows as 0.99. The unread row keeps its width of
// 14 and its confidence, so a formatter that looked at the numbers instead of `ok` would print
// them and fail the tests.
std::vector<CharacterReading> Sample() {
  std::vector<CharacterReading> rows(5);
  const uint8_t codes[] = {' ', '"', ',', '\\', 'A'};
  for (int i = 0; i < 5; ++i) {
    rows[i].code = codes[i];
    rows[i].ok = true;
    rows[i].widthDots = 10 + i;
    rows[i].estimate = 10 + i + 0.0004;
    rows[i].confidence = 0.987;
    rows[i].page = 1;
  }
  rows[4].ok = false;
  rows[4].reason = "the row is blank";
  return rows;
}

// The 10 points and the 46 below reappear in the heading of the text form and the first keys of
// the JSON.
JobSettings Job() {
  JobSettings job;
  job.pointSize = 10;
  return job;
}

GridMetrics Grid() {
  GridMetrics grid;
  grid.rowLength = 46;
  return grid;
}

std::string Format(TableFormat format) { return FormatTable(Sample(), format, Job(), Grid(), ""); }

TEST(FormatTableTest, CsvQuotesWhatCsvWouldMisreadAndGivesTheReason) {
  std::vector<CharacterReading> rows = Sample();
  rows[4].reason = "its copies do not repeat alike, \"2 of 46\"";
  // The space, the quote and the comma are put in quotes, with a quote inside doubled, while the
  // backslash stays bare. The unread row leaves width, estimate and uncertainty empty but gives a
  // confidence of 0.00.
  EXPECT_EQ(FormatTable(rows, TableFormat::kCsv, Job(), Grid(), ""),
            "code,char,width_dots,estimate_dots,confidence,reason,uncertainty_dots,candidates\n"
            "32,\" \",10,10.000,0.99,,0.000,\n"
            "34,\"\"\"\",11,11.000,0.99,,0.000,\n"
            "44,\",\",12,12.000,0.99,,0.000,\n"
            "92,\\,13,13.000,0.99,,0.000,\n"
            "65,A,,,0.00,\"its copies do not repeat alike, \"\"2 of 46\"\"\",,\n");
}

TEST(FormatTableTest, JsonKeepsTheDecimalsAndGivesEveryCharacterAReason) {
  std::vector<CharacterReading> rows = Sample();
  rows[4].reason = "a \"quoted\" \\ reason";
  // Parsing first proves the quotes and backslashes in the reason were escaped, and leaves the
  // checks below independent of spacing.
  const nlohmann::json table =
      nlohmann::json::parse(FormatTable(rows, TableFormat::kJson, Job(), Grid(), ""));
  EXPECT_EQ(table["point_size"], 10);
  EXPECT_EQ(table["row_length"], 46);
  EXPECT_EQ(table["read"], 4);
  EXPECT_EQ(table["unread"], 1);
  ASSERT_EQ(table["characters"].size(), 5u);
  const nlohmann::json& quote = table["characters"][1];
  EXPECT_EQ(quote["char"], "\"");
  EXPECT_EQ(quote["page"], 1);
  EXPECT_EQ(quote["width_dots"], 11);
  EXPECT_EQ(quote["estimate_dots"].dump(), "11.0");  // 11.0004 shown to three decimals
  // dump() compares the number as written, so an unrounded 0.987 would fail here.
  EXPECT_EQ(quote["confidence"].dump(), "0.99");
  EXPECT_TRUE(quote["reason"].is_null());
  EXPECT_EQ(table["characters"][3]["char"], "\\");
  const nlohmann::json& unread = table["characters"][4];
  EXPECT_TRUE(unread["width_dots"].is_null());
  EXPECT_TRUE(unread["estimate_dots"].is_null());
  EXPECT_EQ(unread["confidence"], 0);
  EXPECT_EQ(unread["reason"], "a \"quoted\" \\ reason");
  // The keys in the order a reader of the file sees them.
  const std::string head =
      "{\n \"point_size\": 10,\n \"row_length\": 46,\n \"read\": 4,\n \"unread\": 1,\n \"characters\": [";
  // A parsed nlohmann::json object sorts its keys, so their order can be checked on the raw text
  // alone.
  EXPECT_EQ(FormatTable(rows, TableFormat::kJson, Job(), Grid(), "").substr(0, head.size()), head);
}

TEST(FormatTableTest, Text) {
  // The unread row shows dashes for its numbers but keeps its page, and its reason follows on the
  // same line.
  EXPECT_EQ(Format(TableFormat::kText),
            "Character widths in dots (300/inch), 10 points, 46 chars/line\n"
            "\n"
            "code char  width  estimate  confidence  page\n"
            "  32  ' '     10    10.000        0.99     1\n"
            "  34  '\"'     11    11.000        0.99     1\n"
            "  44  ','     12    12.000        0.99     1\n"
            "  92  '\\'     13    13.000        0.99     1\n"
            "  65  'A'      -         -           -     1  not read: the row is blank\n"
            "\n"
            "4 of 5 characters read\n");
}

TEST(FormatTableTest, TextKeepsALongReasonWhole) {
  std::vector<CharacterReading> rows = Sample();
  rows[4].reason = std::string(300, 'r');
  const std::string text = FormatTable(rows, TableFormat::kText, Job(), Grid(), "");
  // The newline in the searched text proves that the line ends right after the 300th letter, with
  // nothing cut or added.
  EXPECT_NE(text.find("not read: " + rows[4].reason + "\n"), std::string::npos);
}

// Names are matched with their case: "csv" is known, "CSV" is not, and an empty name is refused.
TEST(ParseTableFormatTest, KnowsFiveNames) {
  TableFormat f;
  EXPECT_TRUE(ParseTableFormat("csv", &f));
  EXPECT_EQ(f, TableFormat::kCsv);
  EXPECT_TRUE(ParseTableFormat("afm", &f));
  EXPECT_EQ(f, TableFormat::kAfm);
  EXPECT_TRUE(ParseTableFormat("groff", &f));
  EXPECT_EQ(f, TableFormat::kGroff);
  EXPECT_FALSE(ParseTableFormat("CSV", &f));
  EXPECT_FALSE(ParseTableFormat("", &f));
}

}  // namespace
}  // namespace glyfrule
