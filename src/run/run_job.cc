/*
 * Runs one job from its arguments to the exit status: parse, derive the grid, build the font
 * sequences, send, close. No printer data is sent until the arguments have been accepted.
 */
#include "run/run_job.h"


#include "options/parse_command_line.h"
#include "print/pages.h"
#include "print/paper_size.h"
#include "run/end_run.h"
#include "run/exits.h"
#include "setup/derive_metrics.h"
#include "setup/font_select.h"

namespace glyfrule {

void RunJob(const std::vector<std::string_view>& args, PrinterPort& port) {
  JobSettings settings;
  const ParseResult parsed = ParseCommandLine(args, &settings);
  switch (parsed.kind) {
    case ParseResult::Kind::kAccepted: break;
    // This case and those below need no break: each calls a function that does not return.
    case ParseResult::Kind::kBannerAndHelp: ShowBannerAndHelp(port);
    case ParseResult::Kind::kVersion: ShowVersion(port);
    case ParseResult::Kind::kUnrecognised: ShowNoticeAndHelp(port, parsed.text);
    case ParseResult::Kind::kError: FailWith(parsed.text);
  }
  const GridMetrics metrics = DeriveMetrics(settings);
  // Has to run before the pages are printed: it appends ".Bold" and ".Italic" to
  // settings.labelText, which LabelLineText reads.
  const FontSelect fonts = BuildFontSelect(&settings);
  if (!SendPaperSelect(port, settings) || !SendFontSelect(port, fonts) ||
      !PrintAllPages(port, settings, metrics) || !port.Close())
    FailChannel(port.error());
  EndRun(kExitOk);
}

}  // namespace glyfrule
