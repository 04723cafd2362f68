// The write-only channel to the printer.
#ifndef GLYFRULE_PRINTER_PORT_H_
#define GLYFRULE_PRINTER_PORT_H_

#include <string>
#include <string_view>

namespace glyfrule {

/// Every printer byte passes through one PrinterPort, in program order.
/// One call to Write is one write: its bytes reach the device before it
/// returns, so a later failure leaves everything earlier delivered.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;

  /// Hands `bytes` to the device as one write.
  /// Returns false when the device refused it; error() then says why.
  /// After a failure nothing more may be written.
  virtual bool Write(std::string_view bytes) = 0;

  /// Closes the channel; returns false (with error()) when that fails.
  virtual bool Close() = 0;

  /// The last failure, as "<what failed>: <system's reason>".
  virtual const std::string& error() const = 0;
};

}  // namespace glyfrule

#endif  // GLYFRULE_PRINTER_PORT_H_
