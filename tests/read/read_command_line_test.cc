// glyfrule-read's command line: glyfrule's job options with "-" only, its
// own options in the tools' one style, and the images.
#include "read/read_command_line.h"

#include <ostream>

#include <gtest/gtest.h>

#include "support/case_names.h"

namespace glyfrule {
namespace {

using Kind = ReadParse::Kind;

// One row of the table below: the arguments to parse and the exact outcome they must give. The
// arguments are views that own no text, and googletest keeps the rows until the tests run, so
// build them from string literals. A view of a temporary std::string would dangle by then.
struct LineCase {
  const char* name;
  std::vector<std::string_view> args;
  Kind kind;
  // Compared as a whole, so a changed word in the parser's text fails the row. Empty means that
  // the parser must leave no message.
  std::string message;
};

// Has no default case, so a compiler that warns about unhandled enumerators can point here when
// Kind gains one. The return after the switch covers a value outside the list.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kRun: return "run";
    case Kind::kHelp: return "help";
    case Kind::kUsage: return "usage";
    case Kind::kJobError: return "job error";
    case Kind::kVersion: return "version";
  }
  return "?";
}

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase; without it a failing row would be shown as raw bytes. The row jobs_zero starts as:
// jobs_zero: '-j' '0' 'page.png' -> usage.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name << ":";
  // The quotes keep an empty argument visible, as '', and show that "--font-name=Times Roman" is
  // one argument, not two.
  for (std::string_view arg : c.args) *os << " '" << arg << "'";
  *os << " -> " << KindName(c.kind);
  if (!c.message.empty()) *os << ": " << c.message;
}

class CommandLine : public testing::TestWithParam<LineCase> {};

// Checks only how parsing ends; the option values are left to the tests further down. Both checks
// are EXPECT, so a wrong kind still shows the message that came with it.
TEST_P(CommandLine, EndsAsExpected) {
  ReadOptions o;
  const ReadParse r = ParseReadCommandLine(GetParam().args, &o);
  EXPECT_EQ(r.kind, GetParam().kind);
  EXPECT_EQ(r.message, GetParam().message);
}

// Rows that expect a refusal carry an image unless the missing image is the point, so that "no
// image given" cannot hide the error under test. For the same reason groff_with_soft_font also
// passes -F=7, which rules out the complaint about the typeface. The job counts 0 and 257 lie just
// outside 1 to 256. The nan row matters because every ordered comparison with NaN is false: a test
// for "at most 0 or above 1" would let it through.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    testing::Values(
        LineCase{"one_image", {"page.png"}, Kind::kRun, ""},
        LineCase{"nothing", {}, Kind::kUsage, "no image given"},
        LineCase{"job_option_without_image", {"-P=12"}, Kind::kUsage, "no image given"},
        LineCase{"help_first", {"--help", "page.png"}, Kind::kHelp, ""},
        LineCase{"help_short_after_image", {"page.png", "-h"}, Kind::kHelp, ""},
        LineCase{"help_wins_over_unknown", {"--bogus", "--help"}, Kind::kHelp, ""},  // help wins over what it would refuse
        LineCase{"version", {"--version"}, Kind::kVersion, ""},
        LineCase{"question_mark", {"-?"}, Kind::kHelp, ""},
        LineCase{"point_size_question", {"-P=?", "page.png"}, Kind::kHelp, ""},
        LineCase{"unknown_job_option", {"-X", "page.png"}, Kind::kUsage, "unknown job option '-X'"},
        LineCase{"unknown_job_letter_v", {"-V", "page.png"}, Kind::kUsage, "unknown job option '-V'"},
        LineCase{"unknown_long_option", {"--frobnicate", "page.png"}, Kind::kUsage, "unknown option '--frobnicate'"},
        LineCase{"unknown_format", {"--format=xml", "page.png"}, Kind::kUsage,
                 "unknown format 'xml' (text, csv, json, afm or groff)"},
        LineCase{"format_takes_next_argument", {"--format", "page.png"}, Kind::kUsage,  // the blank takes the next argument
                 "unknown format 'page.png' (text, csv, json, afm or groff)"},
        LineCase{"format_without_value", {"page.png", "--format"}, Kind::kUsage, "option --format needs a value"},
        LineCase{"overlay_without_prefix", {"--overlay=", "page.png"}, Kind::kUsage, "--overlay needs a PREFIX"},
        LineCase{"quiet_with_value", {"--quiet=yes", "page.png"}, Kind::kUsage, "option --quiet takes no value"},
        LineCase{"empty_argument", {"", "page.png"}, Kind::kUsage, "an empty argument names no image"},
        LineCase{"jobs_zero", {"-j", "0", "page.png"}, Kind::kUsage,
                 "--jobs must be a whole number from 1 to 256, not '0'"},
        LineCase{"jobs_not_a_number", {"--jobs=many", "page.png"}, Kind::kUsage,
                 "--jobs must be a whole number from 1 to 256, not 'many'"},
        LineCase{"jobs_too_many", {"--jobs=257", "page.png"}, Kind::kUsage,
                 "--jobs must be a whole number from 1 to 256, not '257'"},
        LineCase{"overlay_scale_zero", {"--overlay-scale=0", "page.png"}, Kind::kUsage,
                 "--overlay-scale must be a number above 0 and at most 1, not '0'"},
        LineCase{"overlay_scale_above_one", {"--overlay-scale=1.5", "page.png"}, Kind::kUsage,
                 "--overlay-scale must be a number above 0 and at most 1, not '1.5'"},
        LineCase{"overlay_scale_nan", {"--overlay-scale=nan", "page.png"}, Kind::kUsage,
                 "--overlay-scale must be a number above 0 and at most 1, not 'nan'"},
        LineCase{"font_name_with_blank", {"--font-name=Times Roman", "page.png"}, Kind::kUsage,
                 "--font-name wants 1 to 63 letters, digits, '.', '_' or '-', not 'Times Roman'"},
        LineCase{"groff_without_typeface", {"--format=groff", "page.png"}, Kind::kUsage,
                 "--format=groff needs the typeface the sheets were printed with (-F=n)"},
        LineCase{"groff_with_soft_font", {"--format=groff", "-S", "-F=7", "page.png"}, Kind::kUsage,
                 "--format=groff cannot select a soft font by its ID (-S)"},
        LineCase{"groff_with_typeface", {"--format=groff", "-F=4101", "page.png"}, Kind::kRun, ""},
        // glyfrule's own messages for malformed numbers, and its range check.
        LineCase{"number_missing", {"-P=abc", "page.png"}, Kind::kJobError, "-P=abc Does not contain a number"},
        LineCase{"number_with_fraction", {"-P=1.5", "page.png"}, Kind::kJobError, "1.5 is not a proper number"},
        // The argument's line break is written as an escape: the line stays one.
        LineCase{"number_with_line_break", {"-P=1\n2", "page.png"}, Kind::kJobError,
                 "1\\n2 is not a proper number"},
        LineCase{"weight_out_of_range", {"-B=12", "page.png"}, Kind::kJobError, "12 is out of range.  Must be -7..7."},
        LineCase{"point_size_zero", {"-P=0", "page.png"}, Kind::kJobError,
                 "Point size 0 is out of range.  Must be 1..218."}),
    test::CaseName());

TEST(ParseReadCommandLineTest, ReadsJobOptionsAndImagesInOrder) {
  ReadOptions o;
  // ASSERT rather than EXPECT: after a failed parse the fields checked below would mean nothing.
  ASSERT_EQ(ParseReadCommandLine({"-p12", "a.png", "-D", "-B", "-I", "-F=4148", "-S",
                                  "--format=json", "--overlay=check", "/scans/b.tif", "-", "--",
                                  "-odd.png", "--format=csv"},
                                 &o)
                .kind,
            Kind::kRun);
  EXPECT_EQ(o.settings.pointSize, 12);
  EXPECT_TRUE(o.settings.firstPageOnly);
  // Also shows that "--format=csv" after "--" was not read as an option, since a later format
  // would have replaced json.
  EXPECT_EQ(o.format, TableFormat::kJson);
  EXPECT_EQ(o.overlayPrefix, "check");
  // "/" begins a path here, "-" alone is standard input, "--" ends options.
  EXPECT_EQ(o.images,
            (std::vector<std::string>{"a.png", "/scans/b.tif", "-", "-odd.png", "--format=csv"}));
}

// One ReadOptions goes through all the parses here, so the last part can check that nothing is
// carried over from an earlier call.
TEST(ParseReadCommandLineTest, TakesOptionsBeforeOrAfterImagesWithOrWithoutEquals) {
  ReadOptions o;
  ASSERT_EQ(ParseReadCommandLine({"a.png", "--format", "csv", "-j", "3", "b.png", "--quiet", "-v",
                                  "--overlay-scale", "0.25", "--overlay", "-P.png",
                                  "--font-name", "Serif-10"},
                                 &o)
                .kind,
            Kind::kRun);
  EXPECT_EQ(o.format, TableFormat::kCsv);
  EXPECT_EQ(o.jobs, 3);
  EXPECT_TRUE(o.quiet);
  EXPECT_TRUE(o.verbose);
  EXPECT_DOUBLE_EQ(o.overlayScale, 0.25);
  EXPECT_EQ(o.overlayPrefix, "-P.png");  // a value, though it looks like a job option
  EXPECT_EQ(o.fontName, "Serif-10");
  // No argument above sets the point size, so 10 is the default.
  EXPECT_EQ(o.settings.pointSize, 10);
  // Just two images: the values "csv", "3", "0.25", "-P.png" and "Serif-10" went to their options
  // and were not taken as file names as well.
  EXPECT_EQ(o.images, (std::vector<std::string>{"a.png", "b.png"}));

  // Three spellings of one setting. The spelling is streamed into each check because the line
  // number alone would not tell which pass failed.
  for (std::string_view jobs : {"-j5", "-j=5", "--jobs=5"}) {
    ASSERT_EQ(ParseReadCommandLine({jobs, "a.png"}, &o).kind, Kind::kRun) << jobs;
    EXPECT_EQ(o.jobs, 5) << jobs;
  }
  // The options still hold 5 jobs from the loop. A parser that wrote only the fields named on the
  // command line would leave them there and fail the next check.
  ASSERT_EQ(ParseReadCommandLine({"a.png"}, &o).kind, Kind::kRun);
  // Compared with the function, not a number, so the test holds whatever default it returns; the
  // next line asks only that it is at least 1.
  EXPECT_EQ(o.jobs, DefaultJobs());
  EXPECT_GE(o.jobs, 1);
  EXPECT_FALSE(o.quiet || o.verbose);
  EXPECT_DOUBLE_EQ(o.overlayScale, 1);
  EXPECT_EQ(o.fontName, "");
}

// "-C=30" and "-n:40" set the same field, with "=" or ":" before the number, so the second
// replaces the first.
TEST(ParseReadCommandLineTest, TakesTheRowLengthAsGlyfruleDoes) {
  ReadOptions o;
  ASSERT_EQ(ParseReadCommandLine({"-C=30", "-n:40", "x.png", "--format=csv", "--format=afm"}, &o).kind,
            Kind::kRun);
  EXPECT_EQ(o.settings.rowLength, 40);  // the last one wins
  // The tool's own options follow the same rule: csv, then afm, leaves afm.
  EXPECT_EQ(o.format, TableFormat::kAfm);
}

}  // namespace
}  // namespace glyfrule
