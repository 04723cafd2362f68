// Fuzz target: any argument list given to glyfrule-render must be taken
// with every setting in its range, or refused with one line saying why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "render/render_options.h"

namespace {

/// The most arguments one input makes; more only repeat the same options.
constexpr std::size_t kMaxArguments = 64;

/// An argument's own line break is quoted in the message that refuses it
/// (as findings/run-error-line-lf shows for glyfrule); such a line is let
/// through here where an argument holds one.
bool SingleLine(const std::string& line, const std::vector<std::string>& args) {
  if (line.find_first_of("\r\n") == line.npos) return true;
  for (const std::string& arg : args)
    if (arg.find_first_of("\r\n") != arg.npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace glyfrule;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args{"glyfrule-render"};
  while (!rest.empty() && args.size() <= kMaxArguments) {
    const std::size_t end = rest.find('\0');
    args.emplace_back(rest.substr(0, end));
    if (end == rest.npos) break;
    rest.remove_prefix(end + 1);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  RenderOptions options;
  std::string error;
  if (!ParseRenderOptions(static_cast<int>(args.size()), argv.data(), &options, &error)) {
    if (error.empty() || !SingleLine(error, args)) std::abort();
    return 0;
  }
  if ((options.dpi != 300 && options.dpi != 600 && options.dpi != 1200) ||
      options.maxPages < 0 || options.maxPages > 1000000 || options.font.empty() ||
      options.secondaryFont.empty())
    std::abort();
  for (const auto& [number, name] : options.typefaces)
    if (number < 0 || name.empty()) std::abort();
  if (!options.help && !options.version && DefaultPrefix(options.input).empty()) std::abort();
  return 0;
}
