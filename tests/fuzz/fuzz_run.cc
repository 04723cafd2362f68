// Fuzz target: glyfrule's whole run (RunJob) on any argument list, with a
// printer port told to fail its k-th write and standard output that may
// refuse writes too. Every run must end through one of the documented
// exits, with nothing on standard error or exactly one line there, and
// nothing may be written to the port after a write failed.
//
// Input: two bytes of k (little-endian; 0 never fails), one byte of
// switches (bit 0: standard output is /dev/full; bit 1: the printer is
// the program's own port on standard output instead, k unused; bit 2: that
// port takes standard output for a terminal), then the arguments
// separated by NUL.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_arguments.h"
#include "options/parse_command_line.h"
#include "print/fd_printer_port.h"
#include "print/memory_printer_port.h"
#include "run/end_run.h"
#include "run/exits.h"
#include "run/run_job.h"

namespace glyfrule {

/// How this target's runs end: EndRun unwinds to the target instead of
/// ending the process.
struct RunEnded {
  int status;
};

void EndRun(int status) { throw RunEnded{status}; }

}  // namespace glyfrule

namespace {

using namespace glyfrule;

/// Jobs larger than this many copies a row are skipped: they only make a
/// run slow, walking the same code as a row of a thousand.
constexpr unsigned kMaxRowLength = 1000;

int g_out = -1, g_err = -1, g_full = -1;  // captures of the streams, /dev/full
int g_savedOut = -1, g_savedErr = -1;

bool Terminal(int) { return true; }
bool NotTerminal(int) { return false; }

int NewCapture(const char* name) {
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) std::abort();
  return fd;
}

void Rewind(int fd) {
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) std::abort();
}

std::string Captured(int fd) {
  std::string text(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  if (pread(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) std::abort();
  return text;
}

/// True when `text` is one line: `prefix`, something, then CR LF, and no
/// other LF. An error line quotes the argument it refuses as it was given,
/// line breaks and all (findings/run-error-line-lf); while it does, an LF
/// is let through where `args` hold one.
bool OneLine(const std::string& text, std::string_view prefix,
             const std::vector<std::string_view>& args) {
  if (text.size() <= prefix.size() + 2 || text.compare(0, prefix.size(), prefix) != 0 ||
      !text.ends_with("\r\n"))
    return false;
  if (text.find('\n') == text.size() - 1) return true;
  for (std::string_view arg : args)
    if (arg.find('\n') != arg.npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A sanitizer's report must reach the real standard error even while a
  // run's standard error is captured.
  g_savedErr = dup(STDERR_FILENO);
  g_savedOut = dup(STDOUT_FILENO);
  if (g_savedErr < 0 || g_savedOut < 0) std::abort();
  __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(g_savedErr)));
  g_out = NewCapture("stdout");
  g_err = NewCapture("stderr");
  g_full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (g_full < 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t failAt = data[0] | (data[1] << 8);
  const bool fullStdout = data[2] & 1, fdPort = data[2] & 2, terminal = data[2] & 4;
  const std::vector<std::string_view> args = fuzz::SplitArguments(
      std::string_view(reinterpret_cast<const char*>(data + 3), size - 3));
  JobSettings probe;
  const ParseResult::Kind parsed = ParseCommandLine(args, &probe).kind;
  const bool job = parsed == ParseResult::Kind::kAccepted;
  // An unknown option's notice and help go to standard error, not the printer.
  const bool notice = parsed == ParseResult::Kind::kUnrecognised;
  if (job && probe.rowLength > kMaxRowLength) return 0;

  Rewind(g_out);
  Rewind(g_err);
  if (dup2(fullStdout ? g_full : g_out, STDOUT_FILENO) < 0 || dup2(g_err, STDERR_FILENO) < 0)
    std::abort();
  MemoryPrinterPort memory(failAt);
  FdPrinterPort standardOutput(STDOUT_FILENO, "standard output", terminal ? Terminal : NotTerminal);
  if (!standardOutput.Open()) std::abort();
  PrinterPort& port = fdPort ? static_cast<PrinterPort&>(standardOutput) : memory;
  int status = -1;
  try {
    RunJob(args, port);
  } catch (const RunEnded& e) {
    status = e.status;
  }
  if (dup2(g_savedOut, STDOUT_FILENO) < 0 || dup2(g_savedErr, STDERR_FILENO) < 0) std::abort();
  const std::string err = Captured(g_err);
  const bool injected = fdPort ? fullStdout || (job && terminal)
                               : failAt != 0 && memory.attempts >= failAt;

  switch (status) {
    case kExitOk:
      // A job, the help or the banner, and nothing failed.
      if (err.empty() != !notice || (injected && !notice) || (!fdPort && !memory.closed)) std::abort();
      if (notice && (memory.attempts != 0 || (!fullStdout && !Captured(g_out).empty()))) std::abort();
      break;
    case kExitError:
      // A bad option: refused before anything reached the printer.
      if (!OneLine(err, "ERROR: ", args) || memory.attempts != 0 ||
          (!fullStdout && !Captured(g_out).empty()))
        std::abort();
      break;
    case kExitChannel:
      // The port or standard output failed, and nothing followed on the port.
      if (!OneLine(err, "glyfrule: ", args)) std::abort();
      if (fdPort ? !injected : injected ? memory.attempts != failAt : !fullStdout) std::abort();
      break;
    default: std::abort();  // RunJob returned or ended another way
  }
  return 0;
}
