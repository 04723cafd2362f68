/*
 * Sends printer bytes to a descriptor and keeps a readable reason when that fails. Open only
 * inspects the access mode, while the terminal test waits for the first Write. Once failed_ is
 * set, Write returns false without touching the descriptor.
 */
#include "print/fd_printer_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace glyfrule {

bool IsTerminal(int fd) { return isatty(fd) == 1; }

FdPrinterPort::FdPrinterPort(int fd, std::string name, TerminalTest isTerminal)
    : fd_(fd), name_(std::move(name)), isTerminal_(isTerminal) {}

bool FdPrinterPort::Fail(std::string_view what, int err) {
  failed_ = true;
  error_ = std::string(what) + " the printer (" + name_ + "): " + std::strerror(err);
  return false;
}

bool FdPrinterPort::Open() {
  const int flags = fcntl(fd_, F_GETFL);
  if (flags == -1) return Fail("cannot open", errno);
  if ((flags & O_ACCMODE) == O_RDONLY) return Fail("cannot open", EBADF);
  return true;
}

bool FdPrinterPort::Write(std::string_view bytes) {
  if (failed_) return false;
  // Asked once, before the first byte goes out, so a refused terminal receives no part of the job.
  if (!checkedTerminal_) {
    checkedTerminal_ = true;
    if (isTerminal_(fd_)) {
      failed_ = true;
      error_ = "printer data is not written to a terminal; redirect " + name_ +
               " to the printer or a file, e.g. glyfrule Times > times.pcl";
      return false;
    }
  }
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      // The signal came before any byte was taken, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return Fail("cannot write to", errno);
    }
    // After a short write of 3 bytes out of 10, the last 7 go round again.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool FdPrinterPort::Close() {
  if (close(fd_) != 0) return Fail("cannot close", errno);
  return true;
}

}  // namespace glyfrule
