// Whether the job would be read from a terminal.
#ifndef GLYFRULE_RENDER_TERMINAL_INPUT_H_
#define GLYFRULE_RENDER_TERMINAL_INPUT_H_

#include <string>
#include <string_view>

namespace glyfrule {

/// Says whether `fd` is a terminal; replaceable so tests can pretend.
using InputTerminalTest = bool (*)(int fd);

/// The real test, isatty(3).
bool IsInputTerminal(int fd);

/// True when no input file is named (`input` empty) and standard input is
/// a terminal by `isTerminal`. Nobody types a PCL job, so such a run would
/// only wait; it says how to use the program instead. "-" names standard
/// input on purpose and is read wherever it comes from.
bool WouldWaitOnTerminal(const std::string& input,
                         InputTerminalTest isTerminal = IsInputTerminal);

/// What such a run says before it ends with the usage status.
inline constexpr std::string_view kTerminalInputHint =
    "no job to render: name a FILE, or send one through a pipe, e.g. "
    "glyfrule Times | glyfrule-render -o times (--help tells more)";

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_TERMINAL_INPUT_H_
