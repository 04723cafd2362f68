// Fuzz target: any argument list given to glyfrule-read must end in a
// run with images and a job glyfrule could print, the help, or one line
// saying what is wrong; the job it accepts must derive its pages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_arguments.h"
#include "options/parse_command_line.h"
#include "options/parse_result.h"
#include "read/read_command_line.h"
#include "setup/derive_metrics.h"
#include "setup/grid_layout.h"
#include "tool/exits.h"

namespace {

using namespace glyfrule;

/// The most pages a job prints: one character row a page at the largest size.
constexpr std::size_t kMaxPages = kLastCode - kFirstCode + 1;

/// True when `line` holds no line break.
bool SingleLine(std::string_view line) { return line.find_first_of("\r\n") == line.npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<std::string_view> args =
      fuzz::SplitArguments(std::string_view(reinterpret_cast<const char*>(data), size));
  ReadOptions options;
  const ReadParse parse = ParseReadCommandLine(args, &options);
  switch (parse.kind) {
    case ReadParse::Kind::kHelp: return 0;
    case ReadParse::Kind::kUsage:
      // Printed through Note, which escapes what the message quotes.
      if (parse.message.empty() || !SingleLine(Escaped(parse.message))) std::abort();
      return 0;
    case ReadParse::Kind::kJobError: {
      const std::string line = ErrorLine(parse.message);
      if (parse.message.empty() || !line.ends_with("\r\n") ||
          !SingleLine(line.substr(0, line.size() - 2)))
        std::abort();
      return 0;
    }
    case ReadParse::Kind::kVersion: return 0;
    case ReadParse::Kind::kRun: break;
  }
  if (options.images.empty() || !CheckSettings(options.settings).ok()) std::abort();
  for (const std::string& image : options.images)
    if (image.empty()) std::abort();
  const GridMetrics metrics = DeriveMetrics(options.settings);
  const std::vector<PageRange> pages = PrintedPages(options.settings, metrics);
  if (pages.empty() || pages.size() > kMaxPages) std::abort();
  // The pages hold every character once, in order.
  int next = kFirstCode;
  for (const PageRange& p : pages) {
    if (p.firstChar != next || p.lastChar < p.firstChar) std::abort();
    next = p.lastChar + 1;
  }
  if (next != kLastCode + 1 && !options.settings.firstPageOnly) std::abort();
  return 0;
}
