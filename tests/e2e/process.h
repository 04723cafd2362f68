// Runs a built program as a child process and keeps what it showed.
#ifndef GLYFRULE_TESTS_E2E_PROCESS_H_
#define GLYFRULE_TESTS_E2E_PROCESS_H_

#include <string>
#include <vector>

namespace glyfrule::test {

/// Where the child's standard output goes.
enum class StdOut {
  kCapture,   ///< a temporary file, read back into Outcome::out
  kClosed,    ///< descriptor 1 closed
  kReadOnly,  ///< descriptor 1 open for reading only
  kDevFull,   ///< /dev/full: every write fails with ENOSPC
  kTerminal,  ///< a pseudo-terminal, read back into Outcome::out
};

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;  ///< exit status, or -1 when a signal ended it
  int signal = 0;   ///< the signal that ended it, or 0
};

/// Runs `program` with `args` (argv[1..]), standard input /dev/null,
/// standard error captured, standard output as `stdOut` says, optional
/// `input` fed through standard input instead. A `fileSizeLimit` above 0
/// limits every file the child writes to that many bytes, as `ulimit -f`
/// does: a write beyond it raises SIGXFSZ, which ends the child unless it
/// ignores the signal, and then fails with EFBIG, as on a disk that fills.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                   StdOut stdOut = StdOut::kCapture, const std::string* input = nullptr,
                   long fileSizeLimit = 0);

/// Runs `program` with `args` and a pseudo-terminal as its standard input,
/// standard output and standard error captured; `typed`, when given, is
/// typed at the terminal as the child starts ("\x04", Ctrl-D, ends the
/// input). A child still running after `timeoutSeconds` is killed
/// (Outcome::signal then says SIGKILL), so a program that waits for the
/// terminal fails the test instead of hanging it.
Outcome RunWithTerminalInput(const std::string& program, const std::vector<std::string>& args,
                             int timeoutSeconds = 20, const std::string* typed = nullptr);
/// Runs `program` as RunProgram does with standard output captured, but
/// with standard error on a pseudo-terminal, whose bytes come back in
/// Outcome::err exactly as written (no CR LF translation).
Outcome RunWithTerminalStdErr(const std::string& program, const std::vector<std::string>& args,
                              const std::string* input = nullptr);

/// Runs `program` with its standard output on a pipe whose reader closes
/// after `keep` bytes.
Outcome RunIntoShortPipe(const std::string& program, const std::vector<std::string>& args,
                         std::size_t keep);

}  // namespace glyfrule::test

#endif  // GLYFRULE_TESTS_E2E_PROCESS_H_
