// What --version prints, the same way for every tool.
#ifndef GLYFRULE_CLI_VERSION_LINE_H_
#define GLYFRULE_CLI_VERSION_LINE_H_

#include <string>
#include <string_view>

namespace glyfrule {

/// "PROGRAM VERSION\n", with the suite's one version (glyfrule::kVersion).
std::string VersionLine(std::string_view program);

}  // namespace glyfrule

#endif  // GLYFRULE_CLI_VERSION_LINE_H_
