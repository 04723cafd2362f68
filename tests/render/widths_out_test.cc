/*
 * Checks the text that FormatWidths makes from one set of rows, as CSV or JSON, and the file name
 * test that picks JSON.
 */
#include "render/widths_out.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace glyfrule {
namespace {

// Each row is the code, then the advance and the whole-dot width; blank, quote and comma are the
// ones the CSV puts in quotes.
std::vector<WidthRow> Rows() {
  return {{32, {10.41666, 10}}, {34, {19.165, 19}}, {44, {10.5, 11}}, {65, {30.09033, 30}}};
}

TEST(WidthsOutTest, CsvQuotesWhatCsvWouldMisread) {
  EXPECT_EQ(FormatWidths(Rows(), false),
            "code,char,width_dots,advance_dots\n"
            "32,\" \",10,10.4167\n"
            "34,\"\"\"\",19,19.1650\n"
            "44,\",\",11,10.5000\n"
            "65,A,30,30.0903\n");
}

TEST(WidthsOutTest, JsonHasTheSameFields) {
  const auto table = nlohmann::json::parse(FormatWidths(Rows(), true));
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[1]["code"], 34);
  EXPECT_EQ(table[1]["char"], "\"");
  EXPECT_EQ(table[1]["width_dots"], 19);
  // 30.09033 is rounded to four places, as in the CSV.
  EXPECT_DOUBLE_EQ(table[3]["advance_dots"].get<double>(), 30.0903);
  EXPECT_TRUE(WantsJson("w.JSON"));
  EXPECT_FALSE(WantsJson("w.csv"));
  EXPECT_FALSE(WantsJson("json"));
}

}  // namespace
}  // namespace glyfrule
