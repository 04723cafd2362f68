/*
 * Feeds the parser one table with columns missing in different ways and three texts that are no
 * table, and checks the rows or the error.
 */
#include "read_accuracy/reader_output.h"

#include <gtest/gtest.h>

namespace glyfrule::bench {
namespace {

TEST(ParseReaderTable, TakesWhatColumnsThereAre) {
  std::vector<ReaderRow> rows;
  std::string error;
  ASSERT_TRUE(ParseReaderTable(
      R"({"point_size": 12, "characters": [
           {"code": 32, "width_dots": 13, "estimate_dots": 12.5, "confidence": 0.75, "page": 1},
           {"code": 95, "width_dots": null, "reason": "its end is hidden"},
           {"code": 96, "candidates": [167, 168]},
           {"char": "no code"},
           {"code": 97}]})",
      &rows, &error));
  // Five entries give four rows: the one without a code is skipped, so code 97 lands at index 3.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].width, 13);
  EXPECT_EQ(rows[0].estimate, 12.5);
  EXPECT_EQ(rows[0].confidence, 0.75);
  EXPECT_FALSE(rows[1].width);
  EXPECT_EQ(rows[1].reason, "its end is hidden");
  EXPECT_EQ(rows[2].candidates, (std::vector<double>{167, 168}));
  EXPECT_FALSE(rows[3].width);
  EXPECT_FALSE(rows[3].estimate);
}

TEST(ParseReaderTable, RefusesWhatIsNoTable) {
  std::vector<ReaderRow> rows;
  std::string error;
  EXPECT_FALSE(ParseReaderTable("", &rows, &error));
  EXPECT_EQ(error, "no table");
  // Cut off in the middle, so it does not parse; the CSV header line below fails in the same way.
  EXPECT_FALSE(ParseReaderTable("{\"characters\": [", &rows, &error));
  EXPECT_FALSE(ParseReaderTable("code,char,width_dots\n", &rows, &error));
  EXPECT_EQ(error, "not a JSON table of characters");
}

}  // namespace
}  // namespace glyfrule::bench
