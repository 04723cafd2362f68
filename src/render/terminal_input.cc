/*
 * Decides from the input name, then from descriptor 0, whether a run would wait on a keyboard.
 */
#include "render/terminal_input.h"

#include <unistd.h>

namespace glyfrule {

bool IsInputTerminal(int fd) { return isatty(fd) == 1; }

bool WouldWaitOnTerminal(const std::string& input, InputTerminalTest isTerminal) {
  return input.empty() && isTerminal(STDIN_FILENO);
}

}  // namespace glyfrule
