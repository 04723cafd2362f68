#include "render/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tool/exits.h"

namespace glyfrule {

bool ShowOnStandardOutput(std::string_view text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) return true;
  const int err = errno ? errno : EIO;
  Note(std::string("cannot write standard output: ") + std::strerror(err));
  // What stdio still holds must not be tried again at exit.
  std::clearerr(stdout);
  return false;
}

}  // namespace glyfrule
