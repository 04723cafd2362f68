// The command line of glyfrule-render.
#ifndef GLYFRULE_RENDER_RENDER_OPTIONS_H_
#define GLYFRULE_RENDER_RENDER_OPTIONS_H_

#include <map>
#include <string>

#include "render/page_geometry.h"

namespace glyfrule {

struct RenderOptions {
  std::string input;              ///< empty or "-": standard input
  std::string prefix;             ///< empty: derived from the input (DefaultPrefix)
  Paper paper = Paper::kLetter;
  int dpi = 300;
  std::string font = "serif";
  std::string secondaryFont = "serif";
  std::map<int, std::string> typefaces;
  bool fractionalAdvance = false;
  std::string widths;             ///< empty: no widths file
  std::string placements;         ///< empty: no placements file
  bool mono = false;
  int maxPages = 1000;            ///< 0: no limit; the sheets never pass 95
  bool verbose = false;
  bool quiet = false;             ///< no progress line, even on a terminal
  bool help = false;
  bool version = false;
};

/// Reads `argv` (argc entries, argv[0] the program) into `*options`, in
/// the tools' one style: options before or after the file, "--opt=value"
/// or "--opt value", "--" before a file named like an option; the last of
/// a repeated option wins (--typeface adds up). With --help or --version
/// nothing else is checked. Returns false with `*error` set (one line
/// without the program name, ending "(see glyfrule-render --help)") for
/// an unknown option, a missing or bad value, a value given to a flag,
/// or more than one input file.
bool ParseRenderOptions(int argc, char** argv, RenderOptions* options, std::string* error);

/// The prefix of the pages when -o is not given: the input file's name
/// without folder and extension ("sheets/times.pcl" gives "times"), or
/// "page" for standard input.
std::string DefaultPrefix(const std::string& input);

/// The text --help prints.
const char* RenderUsage();

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_RENDER_OPTIONS_H_
