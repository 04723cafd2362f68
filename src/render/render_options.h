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
  bool mono = false;
  int maxPages = 1000;            ///< 0: no limit; the sheets never pass 95
  bool verbose = false;
  bool help = false;
  bool version = false;
};

/// Reads `argv` (argc entries, argv[0] the program) into `*options`.
/// Returns false with `*error` set (a one-line message without the
/// program name) for an unknown option, a missing or bad value or more
/// than one input file.
bool ParseRenderOptions(int argc, char** argv, RenderOptions* options, std::string* error);

/// The prefix of the pages when -o is not given: the input file's name
/// without folder and extension ("sheets/times.pcl" gives "times"), or
/// "page" for standard input.
std::string DefaultPrefix(const std::string& input);

/// The text --help prints.
const char* RenderUsage();

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_RENDER_OPTIONS_H_
