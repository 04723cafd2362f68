/*
 * Keeps each write as its own entry; once the chosen attempt fails, the stored error refuses every
 * later write, though attempts still counts them.
 */
#include "print/memory_printer_port.h"

namespace glyfrule {

bool MemoryPrinterPort::Write(std::string_view bytes) {
  ++attempts;
  if (!error_.empty()) return false;
  if (attempts == failAt_) {
    error_ = "cannot write to the printer (memory): injected failure";
    return false;
  }
  writes.emplace_back(bytes);
  return true;
}

std::string MemoryPrinterPort::Bytes() const {
  std::string all;
  for (const std::string& w : writes) all += w;
  return all;
}

}  // namespace glyfrule
