/*
 * Writes straight to the descriptors with write(2), past stdio's buffers, so a failure shows at
 * once in errno.
 */
#include "run/console.h"

#include <unistd.h>

#include <cerrno>

namespace glyfrule {

namespace {

bool WriteInFull(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only a part, e.g. 100 of 255 bytes; the loop goes on with the other 155.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool WriteStdOut(std::string_view text) { return WriteInFull(STDOUT_FILENO, text); }

bool WriteStdErrInFull(std::string_view text) { return WriteInFull(STDERR_FILENO, text); }

void WriteStdErr(std::string_view text) {
  text = text.substr(0, kStdErrCapacity);
  [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace glyfrule
