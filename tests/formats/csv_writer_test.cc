// CSV fields: quoted exactly where a reader would misread them.
#include "formats/csv_writer.h"

#include <gtest/gtest.h>

namespace glyfrule {
namespace {

TEST(CsvWriterTest, QuotesOnlyWhatAReaderWouldMisread) {
  const struct {
    std::string field, written;
  } cases[] = {
      {"A", "A"},
      {"", ""},
      {"\\", "\\"},
      {"it's", "it's"},
      {",", "\",\""},
      {"\"", "\"\"\"\""},
      {" ", "\" \""},          // a lone blank, as the space's row names it
      {"a b", "a b"},          // an inner blank stays
      {" a", "\" a\""},
      {"a\t", "\"a\t\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
      {"say \"hi\", then", "\"say \"\"hi\"\", then\""},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.field), c.written) << c.field;
}

TEST(CsvWriterTest, ARecordEndsInALineFeed) {
  EXPECT_EQ(CsvRecord({"32", " ", "10", ""}), "32,\" \",10,\n");
  EXPECT_EQ(CsvRecord({}), "\n");
}

}  // namespace
}  // namespace glyfrule
