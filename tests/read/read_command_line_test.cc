// glyfrule-read's command line: glyfrule's job options with "-" only, its
// own long options, and the images.
#include "read/read_command_line.h"

#include <ostream>

#include <gtest/gtest.h>

#include "support/case_names.h"

namespace glyfrule {
namespace {

using Kind = ReadParse::Kind;

struct LineCase {
  const char* name;
  std::vector<std::string_view> args;
  Kind kind;
  std::string message;
};

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kRun: return "run";
    case Kind::kHelp: return "help";
    case Kind::kUsage: return "usage";
    case Kind::kJobError: return "job error";
  }
  return "?";
}

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name << ":";
  for (std::string_view arg : c.args) *os << " '" << arg << "'";
  *os << " -> " << KindName(c.kind);
  if (!c.message.empty()) *os << ": " << c.message;
}

class CommandLine : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, EndsAsExpected) {
  ReadOptions o;
  const ReadParse r = ParseReadCommandLine(GetParam().args, &o);
  EXPECT_EQ(r.kind, GetParam().kind);
  EXPECT_EQ(r.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    testing::Values(
        LineCase{"one_image", {"page.png"}, Kind::kRun, ""},
        LineCase{"nothing", {}, Kind::kUsage, "no image given"},
        LineCase{"job_option_without_image", {"-P=12"}, Kind::kUsage, "no image given"},
        LineCase{"help_first", {"--help", "page.png"}, Kind::kHelp, ""},
        LineCase{"question_mark", {"-?"}, Kind::kHelp, ""},
        LineCase{"point_size_question", {"-P=?", "page.png"}, Kind::kHelp, ""},
        LineCase{"unknown_job_option", {"-X", "page.png"}, Kind::kUsage, "unknown job option '-X'"},
        LineCase{"unknown_long_option", {"--frobnicate", "page.png"}, Kind::kUsage, "unknown option '--frobnicate'"},
        LineCase{"unknown_format", {"--format=xml", "page.png"}, Kind::kUsage, "unknown format 'xml' (text, csv or json)"},
        LineCase{"overlay_without_prefix", {"--overlay=", "page.png"}, Kind::kUsage, "--overlay needs a PREFIX"},
        LineCase{"empty_argument", {"", "page.png"}, Kind::kUsage, "an empty argument names no image"},
        // glyfrule's own messages for malformed numbers, and its range check.
        LineCase{"number_missing", {"-P=abc", "page.png"}, Kind::kJobError, "-P=abc Does not contain a number"},
        LineCase{"number_with_fraction", {"-P=1.5", "page.png"}, Kind::kJobError, "1.5 is not a proper number"},
        LineCase{"weight_out_of_range", {"-B=12", "page.png"}, Kind::kJobError, "12 is out of range.  Must be -7..7."},
        LineCase{"point_size_zero", {"-P=0", "page.png"}, Kind::kJobError,
                 "Point size 0 is out of range.  Must be 1..218."}),
    test::CaseName());

TEST(ParseReadCommandLineTest, ReadsJobOptionsAndImagesInOrder) {
  ReadOptions o;
  ASSERT_EQ(ParseReadCommandLine({"-p12", "a.png", "-D", "-B", "-I", "-F=4148", "-S",
                                  "--format=json", "--overlay=check", "/scans/b.tif", "-", "--",
                                  "-odd.png"},
                                 &o)
                .kind,
            Kind::kRun);
  EXPECT_EQ(o.settings.pointSize, 12);
  EXPECT_TRUE(o.settings.firstPageOnly);
  EXPECT_EQ(o.format, TableFormat::kJson);
  EXPECT_EQ(o.overlayPrefix, "check");
  // "/" begins a path here, "-" alone is standard input, "--" ends options.
  EXPECT_EQ(o.images, (std::vector<std::string>{"a.png", "/scans/b.tif", "-", "-odd.png"}));
}

TEST(ParseReadCommandLineTest, TakesTheRowLengthAsGlyfruleDoes) {
  ReadOptions o;
  ASSERT_EQ(ParseReadCommandLine({"-C=30", "-n:40", "x.png"}, &o).kind, Kind::kRun);
  EXPECT_EQ(o.settings.rowLength, 40);  // the last one wins
}

}  // namespace
}  // namespace glyfrule
