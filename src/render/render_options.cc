#include "render/render_options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>

namespace glyfrule {
namespace {

enum LongOnly {
  kPaper = 256,
  kDpi,
  kFont,
  kSecondaryFont,
  kTypeface,
  kFractional,
  kWidths,
  kMono,
  kMaxPages,
  kVersion,
};

const option kOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"paper", required_argument, nullptr, kPaper},
    {"dpi", required_argument, nullptr, kDpi},
    {"font", required_argument, nullptr, kFont},
    {"secondary-font", required_argument, nullptr, kSecondaryFont},
    {"typeface", required_argument, nullptr, kTypeface},
    {"fractional-advance", no_argument, nullptr, kFractional},
    {"widths", required_argument, nullptr, kWidths},
    {"mono", no_argument, nullptr, kMono},
    {"max-pages", required_argument, nullptr, kMaxPages},
    {"verbose", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

bool ParseNumber(const char* text, long* out) {
  if (!*text) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno || *end || v < 0) return false;
  *out = v;
  return true;
}

}  // namespace

bool ParseRenderOptions(int argc, char** argv, RenderOptions* o, std::string* error) {
  opterr = 0;
  optind = 0;  // a fresh scan each call (glibc), for tests
  int c;
  while ((c = getopt_long(argc, argv, "+:o:vh", kOptions, nullptr)) != -1) {
    const std::string value = optarg ? optarg : "";
    switch (c) {
      case 'o':
        if (value.empty()) return *error = "-o needs a non-empty prefix", false;
        o->prefix = value;
        break;
      case kPaper:
        if (!ParsePaper(value, &o->paper))
          return *error = "--paper must be letter or a4, not '" + value + "'", false;
        break;
      case kDpi: {
        long dpi = 0;
        if (!ParseNumber(value.c_str(), &dpi) || (dpi != 300 && dpi != 600 && dpi != 1200))
          return *error = "--dpi must be 300, 600 or 1200, not '" + value + "'", false;
        o->dpi = static_cast<int>(dpi);
        break;
      }
      case kFont:
      case kSecondaryFont:
        if (value.empty())
          return *error = std::string(c == kFont ? "--font" : "--secondary-font") +
                          " needs a font name or file",
                 false;
        (c == kFont ? o->font : o->secondaryFont) = value;
        break;
      case kTypeface: {
        const size_t eq = value.find('=');
        long number = 0;
        if (eq == std::string::npos || eq + 1 == value.size() ||
            !ParseNumber(value.substr(0, eq).c_str(), &number) || number > 65535)
          return *error = "--typeface wants NUMBER=FONT, not '" + value + "'", false;
        o->typefaces[static_cast<int>(number)] = value.substr(eq + 1);
        break;
      }
      case kFractional: o->fractionalAdvance = true; break;
      case kWidths:
        if (value.empty()) return *error = "--widths needs a file name", false;
        o->widths = value;
        break;
      case kMono: o->mono = true; break;
      case kMaxPages: {
        long pages = 0;
        if (!ParseNumber(value.c_str(), &pages) || pages > 1000000)
          return *error = "--max-pages must be a number from 0 to 1000000, not '" + value + "'",
                 false;
        o->maxPages = static_cast<int>(pages);
        break;
      }
      case 'v': o->verbose = true; break;
      case 'h': o->help = true; break;
      case kVersion: o->version = true; break;
      case ':':
        return *error = std::string("option ") + argv[optind - 1] + " needs a value (try --help)",
               false;
      default:
        if (optopt && optopt < 256)
          return *error = std::string("unknown option -") + static_cast<char>(optopt) +
                          " (try --help)",
                 false;
        return *error = std::string("unknown option ") + argv[optind - 1] + " (try --help)",
               false;
    }
  }
  // Options end at the first operand ("+" above), so a file named like an
  // option can follow "--".
  if (optind < argc) o->input = argv[optind++];
  if (optind < argc) return *error = "more than one input file (try --help)", false;
  return true;
}

std::string DefaultPrefix(const std::string& input) {
  if (input.empty() || input == "-") return "page";
  std::string name = input;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  return name.empty() ? "page" : name;
}

const char* RenderUsage() {
  return "Usage: glyfrule-render [options] [FILE]\n"
         "Renders a PCL 5 byte stream (FILE, or standard input) as a 300-dpi PCL 5\n"
         "printer would print it: one PNG file per page, PREFIX-1.png, PREFIX-2.png...\n"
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
         "      --fractional-advance  move by exact advances, not whole dots\n"
         "      --widths=FILE         write the measured font's widths of codes 32..126\n"
         "                            (CSV; JSON when FILE ends in .json)\n"
         "      --mono                1-bit pages (default: 8-bit grey)\n"
         "      --max-pages=N         stop after N pages (default: 1000; 0: no limit)\n"
         "  -v, --verbose             list fonts, pages and skipped sequences on stderr\n"
         "  -h, --help                show this help and exit\n"
         "      --version             show the version and exit\n"
         "\n"
         "Exit status: 0 done, 1 input, font or output failed, 2 bad usage.\n";
}

}  // namespace glyfrule
