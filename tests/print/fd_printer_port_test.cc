/*
 * Runs FdPrinterPort on real descriptors: a pipe to see what arrives, and /dev/null and /dev/full
 * to make the system refuse. The terminal check is passed in as a function, so no terminal is
 * needed. Close on the port closes the descriptor it was given.
 */
#include "print/fd_printer_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace glyfrule {
namespace {

bool AlwaysTerminal(int) { return true; }
bool NeverTerminal(int) { return false; }

// Closes only the read end; the write end goes to a port, whose Close ends it.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() { close(fds[0]); }
  std::string Drain() {
    std::string s;
    char buf[256];
    // Without this, read would wait for ever on an empty pipe whose write end is still open.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) s.append(buf, size_t(n));
    return s;
  }
  int fds[2];
};

TEST(FdPrinterPort, PassesEveryWriteOn) {
  Pipe p;
  FdPrinterPort port(p.fds[1], "test pipe", NeverTerminal);
  ASSERT_TRUE(port.Open());
  EXPECT_TRUE(port.Write("\x1b*p0x0Y"));
  // The length is given because the text starts with a NUL, which would end a C string at once.
  EXPECT_TRUE(port.Write(std::string_view("\0\r\n", 3)));
  EXPECT_TRUE(port.Close());
  EXPECT_EQ(p.Drain(), std::string("\x1b*p0x0Y\0\r\n", 10));
}

TEST(FdPrinterPort, RefusesATerminalAtTheFirstWrite) {
  Pipe p;
  FdPrinterPort port(p.fds[1], "standard output", AlwaysTerminal);
  ASSERT_TRUE(port.Open());  // opening is fine: the help may still go there
  EXPECT_FALSE(port.Write("x"));
  EXPECT_EQ(port.error(),
            "printer data is not written to a terminal; redirect standard output to the "
            "printer or a file, e.g. glyfrule Times > times.pcl");
  EXPECT_FALSE(port.Write("y"));  // nothing after a failure
  port.Close();
  EXPECT_EQ(p.Drain(), "");
}

TEST(FdPrinterPort, ReportsTheSystemsReason) {
  // A valid descriptor that cannot be written to, so the refusal has to come from Open and not
  // from a later write.
  const int readOnly = open("/dev/null", O_RDONLY);
  FdPrinterPort notWritable(readOnly, "standard output", NeverTerminal);
  EXPECT_FALSE(notWritable.Open());
  EXPECT_EQ(notWritable.error(),
            "cannot open the printer (standard output): Bad file descriptor");
  close(readOnly);

  FdPrinterPort closed(-1, "standard output", NeverTerminal);
  EXPECT_FALSE(closed.Open());

  // /dev/full opens normally but fails each write with "no space left".
  const int full = open("/dev/full", O_WRONLY);
  FdPrinterPort disk(full, "standard output", NeverTerminal);
  ASSERT_TRUE(disk.Open());
  EXPECT_FALSE(disk.Write("x"));
  EXPECT_EQ(disk.error(),
            "cannot write to the printer (standard output): No space left on device");
  // A failed write does not keep the port from closing.
  EXPECT_TRUE(disk.Close());
  EXPECT_FALSE(disk.Close());  // the descriptor is gone now
  EXPECT_EQ(disk.error(), "cannot close the printer (standard output): Bad file descriptor");
}

}  // namespace
}  // namespace glyfrule
