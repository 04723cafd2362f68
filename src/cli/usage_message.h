// The one wording of bad usage that glyfrule-render and glyfrule-read share,
// whatever CLI11 found wrong.
#ifndef GLYFRULE_CLI_USAGE_MESSAGE_H_
#define GLYFRULE_CLI_USAGE_MESSAGE_H_

#include <string>
#include <string_view>
#include <vector>

#include <CLI/Error.hpp>

namespace glyfrule {

/// The message for a command line CLI11 refused, without the program's
/// name: "option --format needs a value", "option --quiet takes no value",
/// or CLI11's own one-line wording where it says it better. Never fails.
std::string UsageMessageOf(const CLI::ParseError& error);

/// The message for the arguments CLI11 left over (its `remaining()`, in
/// order): the first that looks like an option is "unknown option 'X'";
/// `extraOperand` is returned when only operands are left; empty when
/// nothing is left ("--" alone does not count).
std::string LeftoverMessage(const std::vector<std::string>& remaining,
                            std::string_view extraOperand);

/// `message` + " (see PROGRAM --help)": the line a usage error prints
/// after "PROGRAM: ".
std::string WithHelpPointer(std::string_view message, std::string_view program);

}  // namespace glyfrule

#endif  // GLYFRULE_CLI_USAGE_MESSAGE_H_
