// glyfrule-read's command line: glyfrule's job options, its own long
// options, and the page images.
#ifndef GLYFRULE_READ_READ_COMMAND_LINE_H_
#define GLYFRULE_READ_READ_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

#include "glyfrule/job_settings.h"
#include "read/width_table.h"

namespace glyfrule {

struct ReadOptions {
  JobSettings settings;
  bool jobGiven = false;            ///< -P, -C or -N named the grid; else the label lines tell it
  TableFormat format = TableFormat::kText;
  std::string overlayPrefix;        ///< empty: no overlays
  std::vector<std::string> images;  ///< in page order; "-" is standard input
};

/// How reading the command line ended.
struct ReadParse {
  enum class Kind {
    kRun,       ///< go on
    kHelp,      ///< --help, or a job option with "?" in it
    kUsage,     ///< `message`: what is wrong, for a usage line
    kJobError,  ///< `message`: glyfrule's error message for a job option
  };
  Kind kind = Kind::kRun;
  std::string message;
};

/// Reads `args` (without the program name) into `*options`. Arguments
/// beginning "--" are this tool's own options ("--" alone ends them); a
/// lone "-" and every argument not beginning with "-" are images; any
/// other "-X..." is a job option, read by glyfrule's own rules (an
/// unknown letter is a usage error here, since there is no help page to
/// fall back to). The settings are checked as glyfrule checks them.
ReadParse ParseReadCommandLine(const std::vector<std::string_view>& args, ReadOptions* options);

/// The text --help prints.
const std::string& ReadHelpText();

}  // namespace glyfrule

#endif  // GLYFRULE_READ_READ_COMMAND_LINE_H_
