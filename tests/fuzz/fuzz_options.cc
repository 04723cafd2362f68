// Fuzz target: any argument list must end in a job, the help or an error
// line, and a job must print without tripping anything.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_arguments.h"
#include "options/parse_command_line.h"
#include "print/memory_printer_port.h"
#include "print/pages.h"
#include "setup/derive_metrics.h"
#include "setup/font_select.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace glyfrule;
  const std::vector<std::string_view> args =
      fuzz::SplitArguments(std::string_view(reinterpret_cast<const char*>(data), size));
  JobSettings settings;
  const ParseResult result = ParseCommandLine(args, &settings);
  switch (result.kind) {
    case ParseResult::Kind::kBannerAndHelp:
    case ParseResult::Kind::kVersion: return 0;
    case ParseResult::Kind::kUnrecognised:
      if (result.text.size() > kArgumentCapacity) std::abort();
      return 0;
    case ParseResult::Kind::kError:
      if (ErrorLine(result.text).size() > 7 + kMessageCapacity + 2) std::abort();
      return 0;
    case ParseResult::Kind::kAccepted: break;
  }
  if (settings.pointSize < kMinPointSize || settings.pointSize > kMaxPointSize ||
      settings.labelText.size() > kLabelCapacity ||
      settings.fontNumber.size() > kFontNumberCapacity || settings.strokeWeight > 7)
    std::abort();
  // Rows of tens of thousands of copies only make the run slow: one page
  // of at most 1000 copies walks the same code.
  settings.firstPageOnly = true;
  if (settings.rowLength > 1000) settings.rowLength = 1000;
  const GridMetrics metrics = DeriveMetrics(settings);
  MemoryPrinterPort port;
  if (!SendFontSelect(port, BuildFontSelect(&settings)) ||
      !PrintAllPages(port, settings, metrics))
    std::abort();
  if (settings.labelText.size() > kLabelCapacity) std::abort();
  return 0;
}
