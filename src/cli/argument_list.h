// The arguments as CLI11 should see them.
#ifndef GLYFRULE_CLI_ARGUMENT_LIST_H_
#define GLYFRULE_CLI_ARGUMENT_LIST_H_

#include <string>
#include <vector>

namespace glyfrule {

/// `args` (argv[0] first) with every "--name=" before a "--" split into
/// "--name" and an empty argument: CLI11 would otherwise take the next
/// argument as the value, and "--overlay= scan.png" would lose the scan.
/// Never fails.
std::vector<std::string> SplitEmptyValues(const std::vector<std::string>& args);

/// Pointers into `args` for CLI::App::parse(argc, argv); they live as
/// long as `args` is not changed.
std::vector<char*> ArgvOf(std::vector<std::string>& args);

}  // namespace glyfrule

#endif  // GLYFRULE_CLI_ARGUMENT_LIST_H_
