/*
 * Starts a program with fork and execv and gathers its output and the way it ended into an
 * Outcome. The runners prepare files, a pipe or a pseudo-terminal first, wire descriptors 0 to 2
 * in the child, then collect in the parent. Temporary files are read back once the child has been
 * reaped; a terminal or pipe that carries output is read while the child runs, since its small
 * buffer could otherwise block the writer. A failed execv shows as exit status 127.
 */
#include "e2e/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace glyfrule::test {

namespace {

std::string ReadAll(int fd) {
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO ends a pseudo-terminal once the child is gone
    data.append(buf, static_cast<std::size_t>(n));
  }
  return data;
}

int TempFile() {
  char name[] = "/tmp/glyfrule-e2e-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  // With its name gone the file lives only as long as a descriptor on it is open, so closing is
  // the whole cleanup.
  unlink(name);
  return fd;
}

// The child's duplicate shares this descriptor's offset, which its writes left at the end; without
// the seek nothing would be read. Closes `fd`.
std::string Rewind(int fd) {
  lseek(fd, 0, SEEK_SET);
  std::string data = ReadAll(fd);
  close(fd);
  return data;
}

// The pointers borrow from `program` and `args`, which must stay unchanged until execv. The
// closing null is how execv finds the end of the list.
std::vector<char*> Argv(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Sets either the status or the signal; the other keeps its default from Outcome.
void Finish(pid_t pid, Outcome* o) {
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {}
  if (WIFEXITED(wstatus)) o->status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) o->signal = WTERMSIG(wstatus);
}

/// A file holding `input`, read from its start, or -1 for none.
int StageInput(const std::string* input) {
  if (!input) return -1;
  const int fd = TempFile();
  if (write(fd, input->data(), input->size()) != ssize_t(input->size()))
    throw std::runtime_error("cannot stage input");
  // The child inherits this offset and would otherwise meet end of file at once.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace

Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                   StdOut stdOut, const std::string* input, long fileSizeLimit) {
  std::vector<char*> argv = Argv(program, args);
  const int errFd = TempFile();
  const int outFd = stdOut == StdOut::kCapture ? TempFile() : -1;
  const int inFd = StageInput(input);
  int master = -1, slave = -1;
  termios raw{};
  cfmakeraw(&raw);  // keep CR LF as the program wrote it
  if (stdOut == StdOut::kTerminal && openpty(&master, &slave, nullptr, &raw, nullptr) != 0)
    throw std::runtime_error("openpty failed");

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // An ignored signal stays ignored across execv, so the child must not inherit such a setting
    // from the test runner.
    signal(SIGPIPE, SIG_DFL);
    // As a shell leaves it: a write past the limit raises SIGXFSZ, which
    // the program must itself ignore to see the write fail instead.
    signal(SIGXFSZ, SIG_DFL);
    // Set after the fork, so the parent's own writes stay unlimited. The child's captured standard
    // error falls under the limit too.
    if (fileSizeLimit > 0) {
      rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    int in = inFd >= 0 ? inFd : open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(errFd, 2);
    switch (stdOut) {
      case StdOut::kCapture: dup2(outFd, 1); break;
      case StdOut::kClosed: close(1); break;
      // The descriptor is valid, but a write to it fails with EBADF.
      case StdOut::kReadOnly: dup2(open("/dev/null", O_RDONLY), 1); break;
      case StdOut::kDevFull: dup2(open("/dev/full", O_WRONLY), 1); break;
      case StdOut::kTerminal: dup2(slave, 1); close(master); break;
    }
    execv(program.c_str(), argv.data());
    // _exit leaves the parent's copied stdio buffers unflushed and its exit handlers unrun.
    _exit(127);
  }
  Outcome o;
  if (stdOut == StdOut::kTerminal) {
    // While the parent held the slave open, reading the master would never end, even after the
    // child had gone.
    close(slave);
    o.out = ReadAll(master);
    close(master);
  }
  Finish(pid, &o);
  if (outFd >= 0) o.out = Rewind(outFd);
  o.err = Rewind(errFd);
  if (inFd >= 0) close(inFd);
  return o;
}

Outcome RunWithTerminalInput(const std::string& program, const std::vector<std::string>& args,
                             int timeoutSeconds, const std::string* typed) {
  std::vector<char*> argv = Argv(program, args);
  const int outFd = TempFile();
  const int errFd = TempFile();
  int master = -1, slave = -1;
  // Default terminal settings, not raw ones: line mode is what turns a typed Ctrl-D into end of
  // input.
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    dup2(slave, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    close(master);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(slave);
  // The terminal keeps what is typed until the child reads it.
  if (typed && write(master, typed->data(), typed->size()) != static_cast<ssize_t>(typed->size()))
    throw std::runtime_error("cannot type at the terminal");
  Outcome o;
  int wstatus = 0;
  constexpr int kPollsPerSecond = 20;
  for (int i = 0;; ++i) {
    const pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    // With 20 seconds this is poll 400, at 50 ms each. The equality sends the kill once; the loop
    // then goes on until waitpid reaps the child.
    if (i == timeoutSeconds * kPollsPerSecond) kill(pid, SIGKILL);
    usleep(1000000 / kPollsPerSecond);
  }
  if (WIFEXITED(wstatus)) o.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) o.signal = WTERMSIG(wstatus);
  // Closed only now, because closing the master earlier would hang up the child's terminal.
  close(master);
  o.out = Rewind(outFd);
  o.err = Rewind(errFd);
  return o;
}

Outcome RunWithTerminalStdErr(const std::string& program, const std::vector<std::string>& args,
                              const std::string* input) {
  std::vector<char*> argv = Argv(program, args);
  const int outFd = TempFile();
  const int inFd = StageInput(input);
  int master = -1, slave = -1;
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    dup2(inFd >= 0 ? inFd : open("/dev/null", O_RDONLY), 0);
    dup2(outFd, 1);
    dup2(slave, 2);
    close(master);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(slave);
  Outcome o;
  o.err = ReadAll(master);
  close(master);
  Finish(pid, &o);
  o.out = Rewind(outFd);
  if (inFd >= 0) close(inFd);
  return o;
}

Outcome RunIntoShortPipe(const std::string& program, const std::vector<std::string>& args,
                         std::size_t keep) {
  std::vector<char*> argv = Argv(program, args);
  const int errFd = TempFile();
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // A small pipe makes the writer wait for the reader, who then leaves.
  fcntl(fds[1], F_SETPIPE_SZ, 4096);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(fds[1], 1);
    dup2(errFd, 2);
    // If the child kept a read end, the pipe would still have a reader, and writing after the
    // parent leaves would block instead of failing.
    close(fds[0]);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // Lets read report end of file when the child ends before `keep` bytes.
  close(fds[1]);
  Outcome o;
  char c;
  while (o.out.size() < keep && read(fds[0], &c, 1) == 1) o.out += c;
  // Must come before Finish: a child blocked on the full pipe is released only by the reader
  // leaving, so waiting first would hang both.
  close(fds[0]);
  Finish(pid, &o);
  o.err = Rewind(errFd);
  return o;
}

}  // namespace glyfrule::test
