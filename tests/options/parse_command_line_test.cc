/*
 * Runs ParseCommandLine on whole argument lists and checks either the settings it fills in or the
 * kind and text of the result that ends the run. Arguments are taken from left to right, so a
 * later option replaces an earlier one, and the first argument that cannot be taken decides the
 * result. The range of the point size is the exception, being checked after the last argument.
 */
#include "options/parse_command_line.h"

#include <gtest/gtest.h>

namespace glyfrule {
namespace {

using Kind = ParseResult::Kind;

// Lets each test write its arguments as a braced list. The views do not own their text, so it must
// outlive the call.
ParseResult Parse(std::vector<std::string_view> args, JobSettings* settings) {
  return ParseCommandLine(args, settings);
}

// `want` names only the fields a case changes; the others keep their defaults and are compared
// too, so an option that touches a second field fails. "/P=0" followed by "/P=12" passes because
// only the final size is checked. A font number keeps its first ten digits, so twelve digits
// ending in 12 come out as ten zeros.
TEST(ParseCommandLine, SetsEachFieldFromItsOption) {
  const struct {
    std::vector<std::string_view> args;
    JobSettings want;
  } cases[] = {
      {{"Times"}, {.labelText = "Times"}},
      {{"Times", "Roman"}, {.labelText = "Roman"}},
      {{""}, {}},  // an empty argument is an empty label
      {{"/P=12"}, {.pointSize = 12}},
      {{"-p:12"}, {.pointSize = 12}},
      {{"/Points=12", "/P=14"}, {.pointSize = 14}},
      {{"/P=0", "/P=12"}, {.pointSize = 12}},
      {{"/C=30"}, {.rowLength = 30}},
      {{"-n=65535"}, {.rowLength = 65535}},
      {{"/B"}, {.strokeWeight = 3}},
      {{"-b"}, {.strokeWeight = 3}},
      {{"/B=0"}, {.strokeWeight = 0}},
      {{"/B=7"}, {.strokeWeight = 7}},
      {{"/B=-5"}, {.strokeWeight = 5}},
      {{"/F=0012"}, {.fontNumber = "0012"}},
      {{"/F=000000000012"}, {.fontNumber = "0000000000"}},
      {{"/F=12a"}, {.fontNumber = "12"}},
      {{"/I", "/s", "-Dx"}, {.italic = true, .softFont = true, .firstPageOnly = true}},
      {{"/Italic"}, {.italic = true}},
      {{"--paper=a4"}, {.a4Paper = true}},
      {{"--paper=A4", "--paper=Letter"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Fresh for each case, since options write over whatever is already there.
    JobSettings s;
    ParseResult r = Parse(c.args, &s);
    ASSERT_TRUE(r.ok()) << r.text;
    EXPECT_EQ(s.labelText, c.want.labelText);
    EXPECT_EQ(s.fontNumber, c.want.fontNumber);
    EXPECT_EQ(s.pointSize, c.want.pointSize);
    EXPECT_EQ(s.rowLength, c.want.rowLength);
    EXPECT_EQ(s.strokeWeight, c.want.strokeWeight);
    EXPECT_EQ(s.italic, c.want.italic);
    EXPECT_EQ(s.softFont, c.want.softFont);
    EXPECT_EQ(s.firstPageOnly, c.want.firstPageOnly);
    EXPECT_EQ(s.a4Paper, c.want.a4Paper);
  }
}

// The order of arguments matters: "/P=abc" before "/?" gives the error, not the help. "/Bold"
// counts as /B with something behind it and so needs a number, while a bare "/B" means weight 3.
// Range errors for single options quote the digits as typed, as in "0008", but the point size
// message prints the value.
TEST(ParseCommandLine, EndsTheRunAtTheFirstArgumentThatCannotBeTaken) {
  const struct {
    std::vector<std::string_view> args;
    Kind kind;
    const char* text;
  } cases[] = {
      {{}, Kind::kBannerAndHelp, ""},
      {{"/?"}, Kind::kBannerAndHelp, ""},
      {{"Times?"}, Kind::kBannerAndHelp, ""},
      {{"/P=abc", "/?"}, Kind::kError, "/P=abc Does not contain a number"},
      {{"/X", "/P=abc"}, Kind::kUnrecognised, "/X"},
      {{"-Times"}, Kind::kUnrecognised, "-Times"},
      {{"-"}, Kind::kUnrecognised, "-"},
      {{"/"}, Kind::kUnrecognised, "/"},
      {{"/3"}, Kind::kUnrecognised, "/3"},
      {{"//"}, Kind::kUnrecognised, "//"},
      {{"/P=1.5"}, Kind::kError, "1.5 is not a proper number"},
      {{"/P=1=2"}, Kind::kError, "1=2 is not a proper number"},
      {{"/P=2147483648"}, Kind::kError, "2147483648 is not a proper number"},
      {{"/P=70000"}, Kind::kError, "70000 is out of range.  Must be 0..65535."},
      {{"/C=065536"}, Kind::kError, "065536 is out of range.  Must be 0..65535."},
      {{"/B=12"}, Kind::kError, "12 is out of range.  Must be -7..7."},
      {{"/B=8"}, Kind::kError, "8 is out of range.  Must be -7..7."},
      {{"/B=0008"}, Kind::kError, "0008 is out of range.  Must be -7..7."},
      {{"/Bold"}, Kind::kError, "/Bold Does not contain a number"},
      {{"/F=1a2"}, Kind::kError, "1a2 is not a proper number"},
      {{"/F"}, Kind::kError, "/F Does not contain a number"},
      // The point size is checked once every argument has been read.
      {{"/P=0"}, Kind::kError, "Point size 0 is out of range.  Must be 1..218."},
      {{"/P=219", "Times"}, Kind::kError, "Point size 219 is out of range.  Must be 1..218."},
      {{"/P=0", "/X"}, Kind::kUnrecognised, "/X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    JobSettings s;
    ParseResult r = Parse(c.args, &s);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.text, c.text);
  }
}

TEST(ParseCommandLine, LooksAtTheFirst80BytesOfEachArgument) {
  const std::string long80(80, 'a');
  JobSettings s;
  ASSERT_TRUE(Parse({long80 + "bbb?"}, &s).ok());  // the "?" lies beyond the cut
  EXPECT_EQ(s.labelText, long80);

  // 92 bytes in all, so the message must lose the last 12.
  const std::string option = "/X" + std::string(90, 'y');
  ParseResult r = Parse({option}, &s);
  EXPECT_EQ(r.kind, Kind::kUnrecognised);
  EXPECT_EQ(r.text, option.substr(0, 80));
}

TEST(ParseCommandLine, TakesAnyByteInALabel) {
  std::string bytes;
  // '?' is left out because it would ask for the help. With the "x" in front the argument is 255
  // bytes long, and the label is compared with its first 80.
  for (int b = 1; b < 256; ++b)
    if (b != '?') bytes += static_cast<char>(b);
  JobSettings s;
  ASSERT_TRUE(Parse({"x" + bytes}, &s).ok());
  EXPECT_EQ(s.labelText, ("x" + bytes).substr(0, 80));
}

}  // namespace
}  // namespace glyfrule
