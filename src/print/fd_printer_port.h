// The printer channel on a file descriptor: standard output, on Unix.
#ifndef GLYFRULE_PRINT_FD_PRINTER_PORT_H_
#define GLYFRULE_PRINT_FD_PRINTER_PORT_H_

#include <string>

#include "glyfrule/printer_port.h"

namespace glyfrule {

/// Says whether `fd` is a terminal; replaceable so tests can pretend.
using TerminalTest = bool (*)(int fd);

/// The real test, isatty(3).
bool IsTerminal(int fd);

class FdPrinterPort : public PrinterPort {
 public:
  /// `name` says in diagnostics which channel this is.
  FdPrinterPort(int fd, std::string name, TerminalTest isTerminal = IsTerminal);

  /// Checks that the descriptor is open for writing. Returns false (with
  /// error()) when it is not. Writes nothing.
  bool Open();

  /// One write(2) per call, repeated only for a short write or a signal.
  /// Printer data never goes to a terminal: the first write fails there.
  bool Write(std::string_view bytes) override;
  bool Close() override;
  const std::string& error() const override { return error_; }

 private:
  bool Fail(std::string_view what, int err);

  int fd_;
  std::string name_;
  TerminalTest isTerminal_;
  bool checkedTerminal_ = false;
  bool failed_ = false;
  std::string error_;
};

}  // namespace glyfrule

#endif  // GLYFRULE_PRINT_FD_PRINTER_PORT_H_
