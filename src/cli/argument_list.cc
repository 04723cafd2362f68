/*
 * Works in two steps: the strings are first rewritten into a fresh vector, then pointers to that
 * vector's own buffers are gathered.
 */
#include "cli/argument_list.h"

namespace glyfrule {

std::vector<std::string> SplitEmptyValues(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") optionsEnded = true;
    // The first '=' must also be the last character, so "--a=b=" stays whole; "--=" is too short
    // to split.
    if (i > 0 && !optionsEnded && arg.size() > 3 && arg.compare(0, 2, "--") == 0 &&
        arg.back() == '=' && arg.find('=') == arg.size() - 1) {
      out.push_back(arg.substr(0, arg.size() - 1));
      out.emplace_back();
    } else {
      out.push_back(arg);
    }
  }
  return out;
}

std::vector<char*> ArgvOf(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace glyfrule
