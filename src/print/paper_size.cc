/*
 * Sends paper commands for A4 only; for Letter both functions return true without writing
 * anything.
 */
#include "print/paper_size.h"

namespace glyfrule {

bool SendPaperSelect(PrinterPort& port, const JobSettings& settings) {
  return !settings.a4Paper || port.Write(kA4PageSize);
}

bool SendPageEnd(PrinterPort& port, const JobSettings& settings) {
  return !settings.a4Paper || port.Write(std::string_view(&kFormFeed, 1));
}

}  // namespace glyfrule
