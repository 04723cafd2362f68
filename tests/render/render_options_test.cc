/*
 * Checks how command-line arguments become a RenderOptions, an error text or a default output
 * prefix. The tests write argument lists without the program name, and a helper lays them out as
 * main would receive them. Accepted lines are judged by the resulting fields, rejected ones by the
 * false return and the exact message.
 */
#include "render/render_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glyfrule {
namespace {

// The program name goes in before the pointers are taken, since an insert can move the strings
// that argv points at. The count leaves out the closing null, as for main, and args lives until
// the call returns.
bool Parse(std::vector<std::string> args, RenderOptions* o, std::string* error) {
  args.insert(args.begin(), "glyfrule-render");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return ParseRenderOptions(static_cast<int>(args.size()), argv.data(), o, error);
}

TEST(RenderOptionsTest, ReadsEveryOption) {
  RenderOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"-o", "out/x", "--paper=A4", "--dpi=600", "--font=DejaVu Serif",
                     "--secondary-font", "/tmp/f.ttf", "--typeface=4101=Liberation Serif",
                     "--typeface=5=FreeSans", "--fractional-advance", "--widths=w.json", "--mono",
                     "-v", "in.pcl"},
                    &o, &error))
      << error;
  EXPECT_EQ(o.prefix, "out/x");
  EXPECT_EQ(o.paper, Paper::kA4);
  EXPECT_EQ(o.dpi, 600);
  EXPECT_EQ(o.font, "DejaVu Serif");
  EXPECT_EQ(o.secondaryFont, "/tmp/f.ttf");
  // Only the first '=' parts the option from its value; the next one parts the number from the
  // font, so --typeface=4101=Liberation Serif gives key 4101.
  EXPECT_EQ(o.typefaces, (std::map<int, std::string>{{4101, "Liberation Serif"}, {5, "FreeSans"}}));
  EXPECT_TRUE(o.fractionalAdvance && o.mono && o.verbose);
  EXPECT_EQ(o.widths, "w.json");
  EXPECT_EQ(o.input, "in.pcl");

  // No arguments at all is valid usage: the defaults stay and the input is empty.
  RenderOptions d;
  ASSERT_TRUE(Parse({}, &d, &error));
  EXPECT_EQ(d.dpi, 300);
  EXPECT_EQ(d.paper, Paper::kLetter);
  EXPECT_EQ(d.font, "serif");
  EXPECT_EQ(d.input, "");
}

TEST(RenderOptionsTest, TakesOptionsAfterTheFileAndValuesAfterABlank) {
  RenderOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"times.pcl", "-o", "x", "--dpi", "600", "--quiet", "--typeface", "5=FreeSans",
                     "--font=A", "--font", "B", "-oy"},
                    &o, &error))
      << error;
  EXPECT_EQ(o.input, "times.pcl");
  EXPECT_EQ(o.prefix, "y");  // the last one wins
  EXPECT_EQ(o.dpi, 600);
  EXPECT_TRUE(o.quiet);
  EXPECT_EQ(o.font, "B");
  EXPECT_EQ(o.typefaces, (std::map<int, std::string>{{5, "FreeSans"}}));

  RenderOptions dashed;
  // Without the "--" the name would look like -o with the attached value dd.pcl, just as -oy above
  // sets y.
  ASSERT_TRUE(Parse({"--mono", "--", "-odd.pcl"}, &dashed, &error)) << error;
  EXPECT_EQ(dashed.input, "-odd.pcl");
  RenderOptions help;
  ASSERT_TRUE(Parse({"--bogus", "-h"}, &help, &error)) << error;  // help wins
  EXPECT_TRUE(help.help);
  RenderOptions version;
  ASSERT_TRUE(Parse({"a.pcl", "--version"}, &version, &error)) << error;
  EXPECT_TRUE(version.version);
}

TEST(RenderOptionsTest, RejectsBadUsage) {
  struct Case {
    std::vector<std::string> args;
    // The message without the --help hint, which the loop appends.
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--dpi=72"}, "--dpi must be 300, 600 or 1200, not '72'"},
      {{"--dpi=300x"}, "--dpi must be 300, 600 or 1200, not '300x'"},
      {{"--paper=legal"}, "--paper must be letter or a4, not 'legal'"},
      {{"--typeface=4101"}, "--typeface wants NUMBER=FONT, not '4101'"},
      {{"--typeface=x=Serif"}, "--typeface wants NUMBER=FONT, not 'x=Serif'"},
      {{"--typeface=12="}, "--typeface wants NUMBER=FONT, not '12='"},
      {{"--font=", "a.pcl"}, "--font needs a font name or file"},
      {{"-o", ""}, "-o needs a non-empty prefix"},
      {{"-o"}, "option --output needs a value"},
      {{"--widths"}, "option --widths needs a value"},
      {{"--mono=1"}, "option --mono takes no value"},
      {{"a.pcl", "b.pcl"}, "more than one input file"},
  };
  for (const Case& c : cases) {
    RenderOptions o;
    std::string error;
    EXPECT_FALSE(Parse(c.args, &o, &error)) << c.args[0];
    EXPECT_EQ(error, std::string(c.error) + " (see glyfrule-render --help)") << c.args[0];
  }
}

TEST(RenderOptionsTest, DefaultPrefix) {
  EXPECT_EQ(DefaultPrefix(""), "page");
  EXPECT_EQ(DefaultPrefix("-"), "page");
  EXPECT_EQ(DefaultPrefix("times.pcl"), "times");
  // Only the last extension goes, so the v2 stays.
  EXPECT_EQ(DefaultPrefix("sheets/times.v2.pcl"), "times.v2");
  // A dot in the folder part starts no extension.
  EXPECT_EQ(DefaultPrefix("dir.d/sheet"), "sheet");
  // A leading dot belongs to the name; taken as an extension, it would leave an empty prefix.
  EXPECT_EQ(DefaultPrefix(".hidden"), ".hidden");
}

}  // namespace
}  // namespace glyfrule
