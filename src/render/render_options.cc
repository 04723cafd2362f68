/*
 * Turns the command line of glyfrule-render into RenderOptions and supplies the help text. CLI11
 * stores flags straight into the result, while valued options first land as text in RawOptions, so
 * that Check can convert them and quote a bad one as it was typed. Control runs in a fixed order:
 * parse, then help or version, then leftovers, then Check. Errors along that path go through Fail,
 * which adds the pointer to --help.
 */
#include "render/render_options.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <CLI/App.hpp>
#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

#include "cli/argument_list.h"
#include "cli/usage_message.h"

namespace glyfrule {
namespace {

constexpr char kProgram[] = "glyfrule-render";
constexpr long kMaxTypeface = 65535;
// Small enough for the cast to int in Check; the --max-pages message there spells the number out
// and must change with it.
constexpr long kMaxPageLimit = 1000000;

// Accepts a whole decimal number from 0 up and leaves *out alone on failure. strtol skips leading
// blanks and takes a plus sign or leading zeros, so "+300" and "0300" both give 300.
bool ParseNumber(const std::string& text, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a stale value would reject
  // a good number.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // "300x" stops with end at the x, so *end is not zero and the text is refused.
  if (errno || *end || v < 0) return false;
  *out = v;
  return true;
}

/// The values as the command line gave them, before they are checked.
struct RawOptions {
  std::string output, paper, dpi, font, secondaryFont, widths, placements, maxPages;
  std::vector<std::string> typefaces, inputs;
  bool outputGiven = false;
};

// Returns false so that a caller can set the message and leave in one statement.
bool Fail(std::string* error, const std::string& message) {
  *error = WithHelpPointer(message, kProgram);
  return false;
}

/// Checks and converts `raw` into `*o`; false with the message.
bool Check(const RawOptions& raw, const CLI::App& app, RenderOptions* o, std::string* error) {
  // count tells an option that was given empty, which is an error, from one that was absent, which
  // keeps the default already in *o.
  if (app.count("--output")) {
    if (raw.output.empty()) return Fail(error, "-o needs a non-empty prefix");
    o->prefix = raw.output;
  }
  if (app.count("--paper") && !ParsePaper(raw.paper, &o->paper))
    return Fail(error, "--paper must be letter or a4, not '" + raw.paper + "'");
  if (app.count("--dpi")) {
    long dpi = 0;
    if (!ParseNumber(raw.dpi, &dpi) || (dpi != 300 && dpi != 600 && dpi != 1200))
      return Fail(error, "--dpi must be 300, 600 or 1200, not '" + raw.dpi + "'");
    o->dpi = static_cast<int>(dpi);
  }
  if (app.count("--font")) {
    if (raw.font.empty()) return Fail(error, "--font needs a font name or file");
    o->font = raw.font;
  }
  if (app.count("--secondary-font")) {
    if (raw.secondaryFont.empty()) return Fail(error, "--secondary-font needs a font name or file");
    o->secondaryFont = raw.secondaryFont;
  }
  // The first "=" splits the value: "5=Times=Bold" maps 5 to "Times=Bold", while "=Times" and "5="
  // are refused. A number given twice keeps its later font.
  for (const std::string& value : raw.typefaces) {
    const size_t eq = value.find('=');
    long number = 0;
    // The npos test must stay first, since the substr calls rely on eq being a real position.
    if (eq == std::string::npos || eq + 1 == value.size() ||
        !ParseNumber(value.substr(0, eq), &number) || number > kMaxTypeface)
      return Fail(error, "--typeface wants NUMBER=FONT, not '" + value + "'");
    o->typefaces[static_cast<int>(number)] = value.substr(eq + 1);
  }
  if (app.count("--placements")) {
    if (raw.placements.empty()) return Fail(error, "--placements needs a file name");
    o->placements = raw.placements;
  }
  if (app.count("--widths")) {
    if (raw.widths.empty()) return Fail(error, "--widths needs a file name");
    o->widths = raw.widths;
  }
  if (app.count("--max-pages")) {
    long pages = 0;
    // 0 passes this test and is stored as it is, which means no limit.
    if (!ParseNumber(raw.maxPages, &pages) || pages > kMaxPageLimit)
      return Fail(error, "--max-pages must be a number from 0 to 1000000, not '" + raw.maxPages + "'");
    o->maxPages = static_cast<int>(pages);
  }
  if (raw.inputs.size() > 1) return Fail(error, "more than one input file");
  if (!raw.inputs.empty()) o->input = raw.inputs.front();
  return true;
}

}  // namespace

// On failure *o may already hold flags and the values checked before the bad one, so only a true
// return makes it usable.
bool ParseRenderOptions(int argc, char** argv, RenderOptions* o, std::string* error) {
  CLI::App app;
  app.set_help_flag();  // the help text is ours, and printing it is main's job
  app.allow_extras();   // leftovers get this tool's own wording below
  RawOptions raw;
  // CLI11 by default rejects a repeated single-value option; this policy makes the last one win.
  // --typeface goes without it because its values add up.
  const auto last = CLI::MultiOptionPolicy::TakeLast;
  app.add_option("-o,--output", raw.output)->multi_option_policy(last);
  app.add_option("--paper", raw.paper)->multi_option_policy(last);
  app.add_option("--dpi", raw.dpi)->multi_option_policy(last);
  app.add_option("--font", raw.font)->multi_option_policy(last);
  app.add_option("--secondary-font", raw.secondaryFont)->multi_option_policy(last);
  app.add_option("--typeface", raw.typefaces);
  app.add_option("--widths", raw.widths)->multi_option_policy(last);
  app.add_option("--placements", raw.placements)->multi_option_policy(last);
  app.add_option("--max-pages", raw.maxPages)->multi_option_policy(last);
  // Without disable_flag_override CLI11 would accept "--mono=false"; with it that is a parse
  // error.
  app.add_flag("--fractional-advance", o->fractionalAdvance)->disable_flag_override();
  app.add_flag("--mono", o->mono)->disable_flag_override();
  app.add_flag("-v,--verbose", o->verbose)->disable_flag_override();
  app.add_flag("--quiet", o->quiet)->disable_flag_override();
  app.add_flag("-h,--help", o->help)->disable_flag_override();
  app.add_flag("--version", o->version)->disable_flag_override();
  app.add_option("FILE", raw.inputs);
  // The program name stays in as the first entry, because CLI11's argc and argv form of parse does
  // not treat that entry as an argument.
  std::vector<std::string> args = SplitEmptyValues(std::vector<std::string>(argv, argv + argc));
  std::vector<char*> cliArgv = ArgvOf(args);
  try {
    app.parse(static_cast<int>(args.size()), cliArgv.data());
  } catch (const CLI::ParseError& e) {
    return Fail(error, UsageMessageOf(e));
  }
  // Comes before the leftovers and Check, so "--help --dpi=7" still shows help. An error thrown by
  // parse itself has already returned false above.
  if (o->help || o->version) return true;
  if (const std::string leftover = LeftoverMessage(app.remaining(), "more than one input file");
      !leftover.empty())
    return Fail(error, leftover);
  return Check(raw, app, o, error);
}

// The folder goes before the extension is looked for, so the dot in "v1.2/times" is not mistaken
// for one and the result is "times". Only the last extension is cut: "a.b.pcl" gives "a.b".
std::string DefaultPrefix(const std::string& input) {
  if (input.empty() || input == "-") return "page";
  std::string name = input;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // A dot in first place belongs to the name: ".pcl" stays ".pcl" instead of becoming empty.
  if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  // The input "/" ends up empty here, because the loop above keeps its one slash and the folder
  // cut then removes it.
  return name.empty() ? "page" : name;
}

// The defaults named in this text repeat the initial values in RenderOptions, so the two must
// change together.
const char* RenderUsage() {
  return "Usage: glyfrule-render [options] [FILE]\n"
         "Renders a PCL 5 byte stream (FILE, or standard input) as a 300-dpi PCL 5\n"
         "printer would print it: one PNG file per page, PREFIX-1.png, PREFIX-2.png...\n"
         "Options may come before or after FILE; a value follows \"=\" or a blank.\n"
         "\n"
         "  -o, --output=PREFIX       pages go to PREFIX-N.png (default: FILE's name\n"
         "                            without folder and extension; \"page\" for stdin)\n"
         "      --paper=letter|a4     paper size (default: letter)\n"
         "      --dpi=300|600|1200    output resolution (default: 300)\n"
         "      --font=NAME|FILE      primary font (default: fontconfig's serif)\n"
         "      --secondary-font=NAME|FILE\n"
         "                            secondary font (default: fontconfig's serif)\n"
         "      --typeface=N=NAME|FILE\n"
         "                            font for typeface number (or font ID) N; repeatable\n"
         "      --fractional-advance  move by exact advances, not by whole units\n"
         "      --widths=FILE         write the measured font's widths and glyph boxes of\n"
         "                            codes 32..126 (CSV; JSON when FILE ends in .json)\n"
         "      --placements=FILE     write where every character printed stands (CSV)\n"
         "      --mono                1-bit pages (default: 8-bit grey)\n"
         "      --max-pages=N         stop after N pages (default: 1000; 0: no limit)\n"
         "      --quiet               no progress line on a terminal\n"
         "  -v, --verbose             list fonts, pages and skipped sequences on stderr\n"
         "  -h, --help                show this help and exit\n"
         "      --version             show the version and exit\n"
         "\n"
         "Exit status: 0 done, 1 input, font or output failed, 2 bad usage.\n";
}

}  // namespace glyfrule
