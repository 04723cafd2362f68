#include "run/console.h"

#include <unistd.h>

#include <cerrno>

namespace glyfrule {

bool WriteStdOut(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void WriteStdErr(std::string_view text) {
  text = text.substr(0, kStdErrCapacity);
  [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace glyfrule
