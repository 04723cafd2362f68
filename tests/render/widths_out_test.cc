#include "render/widths_out.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace glyfrule {
namespace {

std::vector<WidthRow> Rows() {
  return {{32, {10.41666, 10}, std::nullopt},
          {34, {19.165, 19}, GlyphBox{3.1, 20.5, 16.05, 28.3}},
          {44, {10.5, 11}, GlyphBox{2, -5.25, 7.004, 3}},
          {65, {30.09033, 30}, GlyphBox{0.061, 0, 29.9, 27.6}}};
}

TEST(WidthsOutTest, CsvQuotesWhatCsvWouldMisread) {
  EXPECT_EQ(FormatWidths(Rows(), false),
            "code,char,width_dots,advance_dots,ink_left_dots,ink_bottom_dots,ink_right_dots,ink_top_dots\n"
            "32,\" \",10,10.4167,,,,\n"
            "34,\"\"\"\",19,19.1650,3.10,20.50,16.05,28.30\n"
            "44,\",\",11,10.5000,2.00,-5.25,7.00,3.00\n"
            "65,A,30,30.0903,0.06,0.00,29.90,27.60\n");
}

TEST(WidthsOutTest, JsonHasTheSameFields) {
  const auto table = nlohmann::json::parse(FormatWidths(Rows(), true));
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[1]["code"], 34);
  EXPECT_EQ(table[1]["char"], "\"");
  EXPECT_EQ(table[1]["width_dots"], 19);
  EXPECT_DOUBLE_EQ(table[3]["advance_dots"].get<double>(), 30.0903);
  EXPECT_TRUE(table[0]["ink_box"].is_null());
  EXPECT_EQ(table[2]["ink_box"].dump(), "[2.0,-5.25,7.0,3.0]");
  EXPECT_TRUE(WantsJson("w.JSON"));
  EXPECT_FALSE(WantsJson("w.csv"));
  EXPECT_FALSE(WantsJson("json"));
}

}  // namespace
}  // namespace glyfrule
