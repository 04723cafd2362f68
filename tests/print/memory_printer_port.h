// A PrinterPort that keeps every write apart, for tests.
#ifndef GLYFRULE_TESTS_PRINT_MEMORY_PRINTER_PORT_H_
#define GLYFRULE_TESTS_PRINT_MEMORY_PRINTER_PORT_H_

#include <string>
#include <vector>

#include "glyfrule/printer_port.h"

namespace glyfrule {

class MemoryPrinterPort : public PrinterPort {
 public:
  /// The write numbered `failAt` (from 1) fails; 0 never fails.
  explicit MemoryPrinterPort(std::size_t failAt = 0) : failAt_(failAt) {}

  bool Write(std::string_view bytes) override;
  bool Close() override { closed = true; return true; }
  const std::string& error() const override { return error_; }

  /// All bytes received, in order.
  std::string Bytes() const;

  std::vector<std::string> writes;  ///< one entry per successful write
  std::size_t attempts = 0;         ///< writes tried, the failed one included
  bool closed = false;

 private:
  std::size_t failAt_;
  std::string error_;
};

}  // namespace glyfrule

#endif  // GLYFRULE_TESTS_PRINT_MEMORY_PRINTER_PORT_H_
