// glyfrule: prints measuring sheets for a PCL printer's font widths.
#include <unistd.h>

#include <csignal>
#include <string_view>
#include <vector>

#include "print/fd_printer_port.h"
#include "run/exits.h"
#include "run/run_job.h"

int main(int argc, char** argv) {
  // Standard output may be a file: a write past the file-size limit
  // (ulimit -f) must fail as a write, told as one, not end the run unsaid.
  std::signal(SIGXFSZ, SIG_IGN);
  // The printer is standard output, opened before any argument is read.
  glyfrule::FdPrinterPort port(STDOUT_FILENO, "standard output");
  if (!port.Open()) glyfrule::FailChannel(port.error());
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  glyfrule::RunJob(args, port);
}
