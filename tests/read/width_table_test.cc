// The three forms of the table, with the characters that need quoting and
// a row that was not read.
#include "read/width_table.h"

#include <gtest/gtest.h>

namespace glyfrule {
namespace {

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

TEST(FormatTableTest, Csv) {
  EXPECT_EQ(FormatTable(Sample(), TableFormat::kCsv, 46, 10),
            "code,char,width_dots,estimate_dots,confidence\n"
            "32,\" \",10,10.000,0.99\n"
            "34,\"\"\"\",11,11.000,0.99\n"
            "44,\",\",12,12.000,0.99\n"
            "92,\\,13,13.000,0.99\n"
            "65,A,,,0.00\n");
}

TEST(FormatTableTest, Json) {
  EXPECT_EQ(FormatTable(Sample(), TableFormat::kJson, 46, 10),
            "{\"point_size\": 10, \"row_length\": 46, \"read\": 4, \"unread\": 1, \"characters\": [\n"
            "  {\"code\": 32, \"char\": \" \", \"page\": 1, \"width_dots\": 10, \"estimate_dots\": 10.000, \"confidence\": 0.99},\n"
            "  {\"code\": 34, \"char\": \"\\\"\", \"page\": 1, \"width_dots\": 11, \"estimate_dots\": 11.000, \"confidence\": 0.99},\n"
            "  {\"code\": 44, \"char\": \",\", \"page\": 1, \"width_dots\": 12, \"estimate_dots\": 12.000, \"confidence\": 0.99},\n"
            "  {\"code\": 92, \"char\": \"\\\\\", \"page\": 1, \"width_dots\": 13, \"estimate_dots\": 13.000, \"confidence\": 0.99},\n"
            "  {\"code\": 65, \"char\": \"A\", \"page\": 1, \"width_dots\": null, \"estimate_dots\": null, \"confidence\": 0, \"reason\": \"the row is blank\"}\n"
            "]}\n");
}

TEST(FormatTableTest, Text) {
  EXPECT_EQ(FormatTable(Sample(), TableFormat::kText, 46, 10),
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

TEST(ParseTableFormatTest, KnowsThreeNames) {
  TableFormat f;
  EXPECT_TRUE(ParseTableFormat("csv", &f));
  EXPECT_EQ(f, TableFormat::kCsv);
  EXPECT_FALSE(ParseTableFormat("CSV", &f));
  EXPECT_FALSE(ParseTableFormat("", &f));
}

}  // namespace
}  // namespace glyfrule
