// Every way a glyfrule run ends. None of these returns.
#ifndef GLYFRULE_RUN_EXITS_H_
#define GLYFRULE_RUN_EXITS_H_

#include <string_view>

#include "glyfrule/printer_port.h"

namespace glyfrule {

inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
/// A channel (printer, standard output) could not be opened, written or
/// closed: EX_IOERR of sysexits(3).
inline constexpr int kExitChannel = 74;

/// Writes the help to standard output, closes `port`, exits 0.
[[noreturn]] void ShowHelp(PrinterPort& port);

/// Writes the banner and then does what ShowHelp does.
[[noreturn]] void ShowBannerAndHelp(PrinterPort& port);

/// Writes the unrecognised-parameter notice for `argumentText` and the
/// help to standard error, closes `port`, exits 0. Standard error, since
/// standard output is the printer here: the help must not be printed. A
/// failed write ends the run as a failed channel.
[[noreturn]] void ShowNoticeAndHelp(PrinterPort& port, std::string_view argumentText);

/// Writes the version line to standard output, closes `port`, exits 0.
[[noreturn]] void ShowVersion(PrinterPort& port);

/// Writes "ERROR: " + `message` (cut to 80) + CR LF to standard error in
/// one write and exits 1. The printer is left for the system to release.
[[noreturn]] void FailWith(std::string_view message);

/// Writes "glyfrule: " + `diagnostic` + CR LF to standard error and exits
/// with kExitChannel.
[[noreturn]] void FailChannel(std::string_view diagnostic);

/// Writes `text` to standard output or ends the run as a failed channel.
void ShowOnConsole(std::string_view text);

}  // namespace glyfrule

#endif  // GLYFRULE_RUN_EXITS_H_
