/*
 * Checks the two steps that turn an option into a number, and the line that reports an error.
 * ExtractNumberText only cuts a stretch of text out of the argument, and ParseNumber then decides
 * whether that stretch is a number. Bad characters between digits therefore pass the first step
 * and fail in the second.
 */
#include "options/number_text.h"

#include <gtest/gtest.h>

namespace glyfrule {
namespace {

struct ExtractCase {
  const char* arg;
  const char* numberText;  // nullptr: must fail with `message`
  const char* message;
};

TEST(ExtractNumberText, CutsFromFirstDigitToLastBehindTheFirstSeparator) {
  // In "/P=12pt" the text behind the separator is "12pt", and the cut from first to last digit
  // leaves "12". The last case shows the 20-byte limit: 3 bytes of "/P=" leave room for 17 digits.
  const ExtractCase cases[] = {
      {"/P=12", "12", nullptr},
      {"/P:12", "12", nullptr},
      {"/P12", "12", nullptr},
      {"/Points=12", "12", nullptr},
      {"/P=12pt", "12", nullptr},
      {"/P=pt12", "12", nullptr},
      {"/P=1=2", "1=2", nullptr},      // only the first separator counts
      {"/P=1x2", "1x2", nullptr},      // inner garbage is left for ParseNumber
      {"/B=-5", "5", nullptr},         // a sign is dropped with the rest in front
      {"/P2=3", "3", nullptr},         // digits before the separator are dropped
      {"/P=", nullptr, "/P= Does not contain a number"},
      {"/P", nullptr, "/P Does not contain a number"},
      {"/P=abc", nullptr, "/P=abc Does not contain a number"},
      {"/P12=", nullptr, "/P12= Does not contain a number"},
      // Only the first 20 bytes are looked at, and only they are shown.
      {"/P=aaaaaaaaaaaaaaaaaaaaa5", nullptr, "/P=aaaaaaaaaaaaaaaaa Does not contain a number"},
      {"/Paaaaaaaaaaaaaaaaaaa=5", nullptr, "/Paaaaaaaaaaaaaaaaaa Does not contain a number"},
      {"/P=123456789012345678901", "12345678901234567", nullptr},
  };
  for (const ExtractCase& c : cases) {
    SCOPED_TRACE(c.arg);
    std::string text;
    ParseResult r = ExtractNumberText(c.arg, &text);
    if (c.numberText) {
      EXPECT_TRUE(r.ok());
      EXPECT_EQ(text, c.numberText);
    } else {
      EXPECT_EQ(r.kind, ParseResult::Kind::kError);
      EXPECT_EQ(r.text, c.message);
    }
  }
}

// The limit is on the value, not the length: twenty digits with leading zeros pass, while
// 2147483648, one past the maximum, fails.
TEST(ParseNumber, AcceptsDigitsUpToInt32Max) {
  const struct {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"0", true, 0},
      {"0012", true, 12},
      {"65535", true, 65535},
      {"2147483647", true, 2147483647},
      {"00000000002147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"99999999999999999999", false, 0},
      {"1a2", false, 0},
      {"1=2", false, 0},
      {"1.5", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No accepted case expects -1, so a success that stores nothing is noticed.
    int32_t value = -1;
    ParseResult r = ParseNumber(c.text, &value);
    EXPECT_EQ(r.ok(), c.ok);
    if (c.ok) EXPECT_EQ(value, c.value);
    else EXPECT_EQ(r.text, std::string(c.text) + " is not a proper number");
  }
}

// The limit counts the message alone: the longest line is 7 + 80 + 2 = 89 bytes with prefix and
// line end.
TEST(ErrorLine, CutsTheMessageTo80Bytes) {
  EXPECT_EQ(ErrorLine("12 is out of range."), "ERROR: 12 is out of range.\r\n");
  const std::string longMessage(100, 'x');
  EXPECT_EQ(ErrorLine(longMessage), "ERROR: " + std::string(80, 'x') + "\r\n");
}

}  // namespace
}  // namespace glyfrule
