// Reading the command line into JobSettings.
#ifndef GLYFRULE_OPTIONS_PARSE_COMMAND_LINE_H_
#define GLYFRULE_OPTIONS_PARSE_COMMAND_LINE_H_

#include <string_view>
#include <vector>

#include "glyfrule/job_settings.h"
#include "options/parse_result.h"

namespace glyfrule {

/// Capacity of an argument text: everything looks at these bytes only.
inline constexpr std::size_t kArgumentCapacity = 80;

/// Reads the whole argument list (without the program name) into
/// `*settings`, which it first resets to the defaults.
/// Returns kAccepted when every argument was taken and the settings are
/// printable; otherwise the first reason the run must end. An empty list
/// gives kBannerAndHelp.
ParseResult ParseCommandLine(const std::vector<std::string_view>& args,
                             JobSettings* settings);

/// Reads one argument into `*settings`: a "?" anywhere asks for help;
/// "--help" asks for it too, "--version" for the version, and
/// "--paper=a4" (or "letter", either case) sets a4Paper; any other "--"
/// word is unrecognised; a leading "-" or "/" makes it an option;
/// anything else is the label. Returns kAccepted when the argument was
/// taken.
ParseResult ParseArgument(std::string_view arg, JobSettings* settings);

/// What only the complete settings can show: the point size must lie in
/// kMinPointSize..kMaxPointSize. Returns kAccepted or kError.
ParseResult CheckSettings(const JobSettings& settings);

inline constexpr unsigned kMinPointSize = 1;
inline constexpr unsigned kMaxPointSize = 218;

}  // namespace glyfrule

#endif  // GLYFRULE_OPTIONS_PARSE_COMMAND_LINE_H_
