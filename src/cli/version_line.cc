/*
 * Joins program name, space, version and newline into one string.
 */
#include "cli/version_line.h"

#include "glyfrule/version.h"

namespace glyfrule {

std::string VersionLine(std::string_view program) {
  return std::string(program) + " " + kVersion + "\n";
}

}  // namespace glyfrule
