/*
 * Each ending writes its text first and leaves through EndRun last; those with status 0 close the
 * port in between. A failed write or close turns into FailChannel, which reports through
 * WriteStdErr. That function ignores its own failure, so one failing channel cannot send the
 * endings round in a circle.
 */
#include "run/exits.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "options/parse_result.h"
#include "run/console.h"
#include "run/end_run.h"
#include "run/help_text.h"

namespace glyfrule {

void ShowOnConsole(std::string_view text) {
  if (!WriteStdOut(text))
    FailChannel(std::string("cannot write to standard output: ") + std::strerror(errno));
}

void ShowHelp(PrinterPort& port) {
  ShowOnConsole(kHelp);
  // Closing comes before the exit, so that a close that fails ends the run with 74 and not 0.
  if (!port.Close()) FailChannel(port.error());
  EndRun(kExitOk);
}

void ShowBannerAndHelp(PrinterPort& port) {
  ShowOnConsole(kBanner);
  ShowHelp(port);
}

void ShowNoticeAndHelp(PrinterPort& port, std::string_view argumentText) {
  // One write, so nothing another process writes to the terminal lands
  // between the notice and its help.
  if (!WriteStdErrInFull(UnrecognisedNotice(argumentText) + std::string(kHelp)))
    FailChannel(std::string("cannot write to standard error: ") + std::strerror(errno));
  if (!port.Close()) FailChannel(port.error());
  EndRun(kExitOk);
}

void ShowVersion(PrinterPort& port) {
  ShowOnConsole(VersionLine());
  if (!port.Close()) FailChannel(port.error());
  EndRun(kExitOk);
}

void FailWith(std::string_view message) {
  WriteStdErr(ErrorLine(message));
  EndRun(kExitError);
}

void FailChannel(std::string_view diagnostic) {
  std::string line = "glyfrule: ";
  line.append(diagnostic);
  line.append("\r\n");
  WriteStdErr(line);
  EndRun(kExitChannel);
}

}  // namespace glyfrule
