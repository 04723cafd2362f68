/*
 * Writes diagnostics to standard error, and ends a run by throwing to main() instead of calling
 * exit.
 */
#include "render/fatal.h"

#include <cstdio>
#include <string>

namespace glyfrule {

void Note(std::string_view message) {
  const std::string line = "glyfrule-render: " + std::string(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void Fatal(std::string_view message, int status) {
  throw RenderExit{std::string(message), status};
}

}  // namespace glyfrule
