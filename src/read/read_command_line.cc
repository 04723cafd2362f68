// glyfrule-read's command line: glyfrule's job options taken out in
// glyfrule's own syntax, the tool's options read by CLI11, and what they
// must agree on together checked, each fault one line of usage.
#include "read/read_command_line.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include <CLI/App.hpp>
#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

#include "cli/argument_list.h"
#include "cli/usage_message.h"
#include "options/parse_command_line.h"
#include "read/metric_files.h"
#include "tool/exits.h"

namespace glyfrule {

namespace {

ReadParse Usage(std::string message) { return {ReadParse::Kind::kUsage, std::move(message)}; }

/// The letters of glyfrule's job options, as its parser reads them.
bool IsJobLetter(char c) {
  switch (c) {
    case 'B': case 'b': case 'C': case 'c': case 'D': case 'd': case 'F': case 'f':
    case 'I': case 'i': case 'N': case 'n': case 'P': case 'p': case 'S': case 's':
      return true;
    default:
      return false;
  }
}

/// This tool's own short options, which CLI11 reads.
bool IsOwnShortLetter(char c) { return c == 'h' || c == 'j' || c == 'v'; }

/// The options that take their value from the next argument when it is
/// not given with "=": that argument is a value, whatever it looks like.
bool TakesNextArgument(std::string_view arg) {
  return arg == "-j" || arg == "--jobs" || arg == "--format" || arg == "--overlay" ||
         arg == "--overlay-scale" || arg == "--font-name" || arg == "--groff-dir";
}

/// The values CLI11 collected, before they are checked.
struct RawOptions {
  std::string format, fontName, groffDir, overlay, overlayScale, jobs;
  std::vector<std::string> images;
  bool help = false, version = false;
};

// Accepts plain decimal digits from 1 to kMaxJobs: "=4" and "4" both give 4, while "0", "257",
// "+4" and "4x" are refused. `*jobs` is written only on success.
bool ParseJobs(std::string text, int* jobs) {
  if (!text.empty() && text[0] == '=') text.erase(0, 1);  // -j=4, as the job options write it
  // strtol would skip leading blanks and take a sign, so the first character must already be a
  // digit.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // errno catches a number too long for a long, `*end` anything left after the digits; the range
  // test also makes the narrowing to int lossless.
  if (errno || *end || v < 1 || v > kMaxJobs) return false;
  *jobs = static_cast<int>(v);
  return true;
}

// Takes a number above 0 and up to 1 inclusive: "0.5" and "1" pass, "0", "1.5" and "50%" do not.
// `*scale` keeps its old value on failure.
bool ParseScale(const std::string& text, double* scale) {
  if (text.empty() || text[0] == ' ') return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // The finite test is needed for "nan", which strtod accepts and which would slip through both
  // comparisons, since each is false for it.
  if (errno || *end || !std::isfinite(v) || v <= 0 || v > 1) return false;
  *scale = v;
  return true;
}

/// Checks what CLI11 collected and stores it in `*o`.
ReadParse Check(const RawOptions& raw, const CLI::App& app, ReadOptions* o) {
  if (app.count("--format") && !ParseTableFormat(raw.format, &o->format))
    return Usage("unknown format '" + raw.format + "' (text, csv, json, afm or groff)");
  if (app.count("--font-name")) {
    if (!IsFontName(raw.fontName))
      return Usage("--font-name wants 1 to " + std::to_string(kMaxFontNameLength) +
                   " letters, digits, '.', '_' or '-', not '" + raw.fontName + "'");
    o->fontName = raw.fontName;
  }
  if (app.count("--groff-dir")) {
    if (raw.groffDir.empty()) return Usage("--groff-dir needs a folder");
    o->groffDir = raw.groffDir;
  }
  if (app.count("--overlay")) {
    if (raw.overlay.empty()) return Usage("--overlay needs a PREFIX");
    o->overlayPrefix = raw.overlay;
  }
  if (app.count("--overlay-scale") && !ParseScale(raw.overlayScale, &o->overlayScale))
    return Usage("--overlay-scale must be a number above 0 and at most 1, not '" +
                 raw.overlayScale + "'");
  if (app.count("--jobs") && !ParseJobs(raw.jobs, &o->jobs))
    return Usage("--jobs must be a whole number from 1 to " + std::to_string(kMaxJobs) +
                 ", not '" + raw.jobs + "'");
  for (const std::string& image : raw.images)
    if (image.empty()) return Usage("an empty argument names no image");
  o->images = raw.images;
  return {};
}

/// Takes glyfrule's job options, in glyfrule's syntax, out of `args`
/// into o->settings (and o->jobGiven); the rest are added to `*rest` in
/// the order given, for CLI11. Returns kRun, or what ends the parse: an
/// unknown or malformed job option, or a request for help.
ReadParse TakeJobOptions(const std::vector<std::string_view>& args, ReadOptions* o,
                         std::vector<std::string>* rest) {
  bool optionsEnded = false, valueNext = false;
  for (std::string_view arg : args) {
    const bool jobLike = !optionsEnded && !valueNext && arg.size() > 1 && arg[0] == '-' &&
                         arg[1] != '-';
    valueNext = !optionsEnded && !valueNext && TakesNextArgument(arg);
    if (arg == "--") optionsEnded = true;
    if (!jobLike || (IsOwnShortLetter(arg[1]) && arg.find('?') == arg.npos)) {
      rest->emplace_back(arg);
      continue;
    }
    if (!IsJobLetter(arg[1]) && arg.find('?') == arg.npos)
      return Usage("unknown job option '" + std::string(arg) + "'");
    const ParseResult r = ParseArgument(arg, &o->settings);
    switch (r.kind) {
      case ParseResult::Kind::kAccepted:
        // The grid follows from the point size and the row length alone.
        if (std::string_view("PpCcNn").find(arg[1]) != std::string_view::npos) o->jobGiven = true;
        break;
      case ParseResult::Kind::kBannerAndHelp: return {ReadParse::Kind::kHelp, {}};
      case ParseResult::Kind::kUnrecognised: return Usage("unknown job option '" + r.text + "'");
      case ParseResult::Kind::kVersion:  // "--" words never reach here
        return Usage("unknown job option '" + std::string(arg) + "'");
      case ParseResult::Kind::kError: return {ReadParse::Kind::kJobError, Escaped(r.text)};
    }
  }
  return {};
}

/// This tool's own options in `rest` (the program's name first), read
/// by CLI11 and checked into `*o`. Returns kRun, or what ends the parse:
/// help, the version, or a usage error.
ReadParse ParseOwnOptions(const std::vector<std::string>& rest, ReadOptions* o) {
  CLI::App app;
  app.set_help_flag();  // the help text is ours, and printing it is main's job
  app.allow_extras();   // leftovers get this tool's own wording below
  RawOptions raw;
  const auto last = CLI::MultiOptionPolicy::TakeLast;
  app.add_option("--format", raw.format)->multi_option_policy(last);
  app.add_option("--font-name", raw.fontName)->multi_option_policy(last);
  app.add_option("--groff-dir", raw.groffDir)->multi_option_policy(last);
  app.add_option("--overlay", raw.overlay)->multi_option_policy(last);
  app.add_option("--overlay-scale", raw.overlayScale)->multi_option_policy(last);
  app.add_option("-j,--jobs", raw.jobs)->multi_option_policy(last);
  app.add_flag("--quiet", o->quiet)->disable_flag_override();
  app.add_flag("-v,--verbose", o->verbose)->disable_flag_override();
  app.add_flag("-h,--help", raw.help)->disable_flag_override();
  app.add_flag("--version", raw.version)->disable_flag_override();
  app.add_option("IMAGE", raw.images);
  std::vector<std::string> cliArgs = SplitEmptyValues(rest);
  std::vector<char*> argv = ArgvOf(cliArgs);
  try {
    app.parse(static_cast<int>(cliArgs.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    return Usage(UsageMessageOf(e));
  }
  if (raw.help) return {ReadParse::Kind::kHelp, {}};
  if (raw.version) return {ReadParse::Kind::kVersion, {}};
  if (std::string leftover = LeftoverMessage(app.remaining(), ""); !leftover.empty())
    return Usage(std::move(leftover));
  return Check(raw, app, o);
}

/// What the options given must agree on together: the job's settings,
/// a groff file's typeface, the groff font's name, and an image at least.
ReadParse CheckTogether(const ReadOptions& o) {
  if (const ParseResult r = CheckSettings(o.settings); !r.ok())
    return {ReadParse::Kind::kJobError, Escaped(r.text)};
  const bool groff = o.format == TableFormat::kGroff;
  const std::string groffWay = groff ? "--format=groff" : "--groff-dir";
  if ((groff || !o.groffDir.empty()) && o.settings.softFont)
    return Usage(groffWay + " cannot select a soft font by its ID (-S)");
  if ((groff || !o.groffDir.empty()) && o.settings.fontNumber.empty())
    return Usage(groffWay + " needs the typeface the sheets were printed with (-F=n)");
  // The font is a file beside the device's DESC.
  if (!o.groffDir.empty() && (o.fontName == "DESC" || o.fontName.starts_with(".")))
    return Usage("--groff-dir cannot write a font named '" + o.fontName + "'");
  if (o.images.empty()) return Usage("no image given");
  return {};
}

}  // namespace

int DefaultJobs() {
  // hardware_concurrency may return 0 when the count is unknown; that becomes 1, and a machine
  // with 512 cores gets 256, the same limit -j has.
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxJobs));
}

const std::string& ReadHelpText() {
  static const std::string text =
      "Usage: glyfrule-read [JOB OPTIONS] [OPTIONS] IMAGE...\n"
      "Reads the character widths off scans of the sheets glyfrule printed.\n"
      "Options may come before or after the images; a value follows \"=\" or a blank.\n"
      "\n"
      "IMAGE       a scan of one printed page, or a multi-page TIFF of several, in\n"
      "            page order: PNG, TIFF, JPEG or PNM, 200 dpi or more (300 or more\n"
      "            decides more rows), grey, colour or 1-bit; - reads\n"
      "            standard input\n"
      "JOB OPTIONS the options the sheets were printed with, as glyfrule takes them\n"
      "            but written with - only: -P=n, -C=n, -N=n, -D; -B, -I, -F=n and -S\n"
      "            change nothing in the reading, but afm and groff files carry them\n"
      "--format=F  text (the default), csv, json, afm (a font-metric file in\n"
      "            1/1000 em) or groff (a font description for groff -Tlj4;\n"
      "            needs -F=n), on standard output\n"
      "--font-name=NAME  the font's name in afm and groff files (default: PCL and\n"
      "            the -F number, as PCL4101)\n"
      "--groff-dir=DIR  also write the groff font as DIR/devlj4/NAME, with the\n"
      "            DESC of an lj4 device at 300 units it needs (needs -F=n); then\n"
      "            groff -Tlj4 -F DIR -fNAME sets text with these widths\n"
      "--overlay=PREFIX  also write PREFIX-1.png, PREFIX-2.png, ...: each scan with\n"
      "            the rules found, the x = 0 edge and every row's end and reading\n"
      "--overlay-scale=F  overlays at F times the scan's size, 0 < F <= 1\n"
      "            (default: 1)\n"
      "-j, --jobs=N  read N pages at once (default: the number of cores)\n"
      "--quiet     no progress line on a terminal\n"
      "-v, --verbose  each page's fit and what was not read, on standard error\n"
      "-h, --help  show this help\n"
      "--version   show the version\n"
      "\n"
      "Exit status: 0 every character read; 1 a job option is malformed; 2 bad\n"
      "usage; 3 some characters not read (listed with the reason); 4 an image\n"
      "cannot be used (unreadable, too large, no grid, not this job's pages);\n"
      "74 the output could not be written.\n";
  return text;
}

ReadParse ParseReadCommandLine(const std::vector<std::string_view>& args, ReadOptions* o) {
  *o = ReadOptions();
  o->jobs = DefaultJobs();
  std::vector<std::string> rest = {"glyfrule-read"};
  if (ReadParse taken = TakeJobOptions(args, o, &rest); taken.kind != ReadParse::Kind::kRun) return taken;
  if (ReadParse own = ParseOwnOptions(rest, o); own.kind != ReadParse::Kind::kRun) return own;
  return CheckTogether(*o);
}

}  // namespace glyfrule
