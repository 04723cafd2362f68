// glyfrule-read's command line: glyfrule's job options, its own options
// in the tools' one style, and the page images.
#ifndef GLYFRULE_READ_READ_COMMAND_LINE_H_
#define GLYFRULE_READ_READ_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

#include "glyfrule/job_settings.h"
#include "read/width_table.h"

namespace glyfrule {

/// Most threads -j takes: far beyond any machine's cores, small enough
/// that a typo cannot ask for a thread per page pixel.
inline constexpr int kMaxJobs = 256;

struct ReadOptions {
  JobSettings settings;
  bool jobGiven = false;            ///< -P, -C or -N named the grid; else the label lines tell it
  TableFormat format = TableFormat::kText;
  std::string fontName;             ///< --font-name; empty: DefaultFontName
  std::string groffDir;             ///< --groff-dir; empty: no font directory written
  std::string overlayPrefix;        ///< empty: no overlays
  double overlayScale = 1;          ///< overlays' size against the scan, 0 < s <= 1
  int jobs = 1;                     ///< pages read at once; the parser sets the core count
  bool quiet = false;               ///< no progress line, even on a terminal
  bool verbose = false;             ///< each page's fit and misses on standard error
  std::vector<std::string> images;  ///< in page order; "-" is standard input
};

/// How reading the command line ended.
struct ReadParse {
  enum class Kind {
    kRun,       ///< go on
    kHelp,      ///< -h, --help, or a job option with "?" in it
    kVersion,   ///< --version
    kUsage,     ///< `message`: what is wrong, for a usage line
    kJobError,  ///< `message`: glyfrule's error message for a job option, with the control
                ///< characters of the argument it quotes escaped, so its line stays one line
  };
  Kind kind = Kind::kRun;
  std::string message;
};

/// The threads -j defaults to: the machine's cores, at least 1.
int DefaultJobs();

/// Reads `args` (without the program name) into `*options`. An argument
/// of one "-" and a job letter (B, C, D, F, I, N, P, S in either case:
/// "-P=12", "-p12", "-D") is a job option, read by glyfrule's own rules; a
/// job option with "?" in it asks for help; "-" and a letter that is
/// neither a job letter nor one of -h, -j, -v is a usage error (there is
/// no help page to fall back to). Everything else is read by CLI11:
/// options before or after the images, "--opt=value" or "--opt value",
/// "-j N", "-jN" or "-j=N", "--" before images named like options, a
/// lone "-" for standard input; the last of a repeated option wins.
/// The settings are checked as glyfrule checks them. Help and version
/// win over every usage error but a missing value.
ReadParse ParseReadCommandLine(const std::vector<std::string_view>& args, ReadOptions* options);

/// The text --help prints.
const std::string& ReadHelpText();

}  // namespace glyfrule

#endif  // GLYFRULE_READ_READ_COMMAND_LINE_H_
