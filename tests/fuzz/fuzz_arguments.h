// A fuzz input as a command line: the arguments between its NUL bytes.
#ifndef GLYFRULE_TESTS_FUZZ_FUZZ_ARGUMENTS_H_
#define GLYFRULE_TESTS_FUZZ_FUZZ_ARGUMENTS_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace glyfrule::fuzz {

/// Most arguments taken from one input: more say nothing new.
inline constexpr std::size_t kMaxArguments = 64;

/// The arguments of `data`, split at its NUL bytes, at most kMaxArguments.
inline std::vector<std::string_view> SplitArguments(std::string_view data) {
  std::vector<std::string_view> args;
  while (!data.empty() && args.size() < kMaxArguments) {
    const std::size_t end = data.find('\0');
    args.push_back(data.substr(0, end));
    if (end == data.npos) break;
    data.remove_prefix(end + 1);
  }
  return args;
}

}  // namespace glyfrule::fuzz

#endif  // GLYFRULE_TESTS_FUZZ_FUZZ_ARGUMENTS_H_
