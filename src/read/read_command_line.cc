#include "read/read_command_line.h"

#include "options/parse_command_line.h"

namespace glyfrule {

namespace {

ReadParse Usage(std::string message) { return {ReadParse::Kind::kUsage, std::move(message)}; }

}  // namespace

const std::string& ReadHelpText() {
  static const std::string text =
      "Usage: glyfrule-read [JOB OPTIONS] [--format=text|csv|json] [--overlay=PREFIX] IMAGE...\n"
      "Reads the character widths off scans of the sheets glyfrule printed.\n"
      "\n"
      "IMAGE       a scan of one printed page, or a multi-page TIFF of several, in\n"
      "            page order: PNG, TIFF, JPEG or PNM, 300 dpi or more; - reads\n"
      "            standard input\n"
      "JOB OPTIONS the options the sheets were printed with, as glyfrule takes them\n"
      "            but written with - only: -P=n, -C=n, -N=n, -D; -B, -I, -F=n and -S\n"
      "            are accepted and change nothing here\n"
      "--format=F  text (the default), csv or json, on standard output\n"
      "--overlay=PREFIX  also write PREFIX-1.png, PREFIX-2.png, ...: each scan with\n"
      "            the rules found, the x = 0 edge and every row's end and reading\n"
      "--help      show this help\n"
      "\n"
      "Exit status: 0 every character read; 1 a job option is malformed; 2 bad\n"
      "usage; 3 some characters not read (listed with the reason); 4 an image\n"
      "cannot be used (unreadable, too large, no grid, not this job's pages);\n"
      "74 the output could not be written.\n";
  return text;
}

ReadParse ParseReadCommandLine(const std::vector<std::string_view>& args, ReadOptions* o) {
  *o = ReadOptions();
  bool optionsEnded = false;
  for (std::string_view arg : args) {
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      if (arg.empty()) return Usage("an empty argument names no image");
      o->images.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help") {
      return {ReadParse::Kind::kHelp, {}};
    } else if (arg.substr(0, 9) == "--format=") {
      if (!ParseTableFormat(std::string(arg.substr(9)), &o->format))
        return Usage("unknown format '" + std::string(arg.substr(9)) + "' (text, csv or json)");
    } else if (arg.substr(0, 10) == "--overlay=") {
      o->overlayPrefix = std::string(arg.substr(10));
      if (o->overlayPrefix.empty()) return Usage("--overlay needs a PREFIX");
    } else if (arg.substr(0, 2) == "--") {
      return Usage("unknown option '" + std::string(arg) + "'");
    } else {
      const ParseResult r = ParseArgument(arg, &o->settings);
      switch (r.kind) {
        case ParseResult::Kind::kAccepted:
          // The grid follows from the point size and the row length alone.
          if (arg.size() > 1 && std::string_view("PpCcNn").find(arg[1]) != std::string_view::npos)
            o->jobGiven = true;
          break;
        case ParseResult::Kind::kBannerAndHelp: return {ReadParse::Kind::kHelp, {}};
        case ParseResult::Kind::kUnrecognised:
          return Usage("unknown job option '" + r.text + "'");
        case ParseResult::Kind::kVersion:  // "--" words are read above
          return Usage("unknown job option '" + std::string(arg) + "'");
        case ParseResult::Kind::kError: return {ReadParse::Kind::kJobError, r.text};
      }
    }
  }
  if (const ParseResult r = CheckSettings(o->settings); !r.ok())
    return {ReadParse::Kind::kJobError, r.text};
  if (o->images.empty()) return Usage("no image given");
  return {};
}

}  // namespace glyfrule
