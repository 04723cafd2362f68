#include "cli/usage_message.h"


namespace glyfrule {
namespace {

/// CLI11 names an option in its messages by its longest name without the
/// dashes ("quiet") or with them ("--format"); users typed the dashes.
std::string Dashed(std::string name) {
  if (name.rfind('-', 0) == 0) return name;
  return (name.size() == 1 ? "-" : "--") + name;
}

}  // namespace

std::string UsageMessageOf(const CLI::ParseError& error) {
  const std::string what = error.what();
  // CLI11 2.x words these "--format: 1 required TEXT missing" and "quiet
  // was given a disallowed flag override"; both name the option first.
  if (what.find(" required ") != std::string::npos && what.find(" missing") != std::string::npos) {
    const size_t colon = what.find(':');
    if (colon != std::string::npos) return "option " + Dashed(what.substr(0, colon)) + " needs a value";
  }
  const std::string_view override = " was given a disallowed flag override";
  if (const size_t at = what.find(override); at != std::string::npos)
    return "option " + Dashed(what.substr(0, at)) + " takes no value";
  return what;
}

std::string LeftoverMessage(const std::vector<std::string>& remaining,
                            std::string_view extraOperand) {
  bool operandLeft = false;
  for (const std::string& arg : remaining) {
    if (arg == "--") continue;
    if (arg.size() > 1 && arg[0] == '-') return "unknown option '" + arg + "'";
    operandLeft = true;
  }
  return operandLeft ? std::string(extraOperand) : std::string();
}

std::string WithHelpPointer(std::string_view message, std::string_view program) {
  return std::string(message) + " (see " + std::string(program) + " --help)";
}

}  // namespace glyfrule
