// How glyfrule-render and glyfrule-read end: "tool: message" on standard
// error, one line, then the tool's documented status. glyfrule itself
// ends through its own run room, whose lines differ.
#ifndef GLYFRULE_TOOL_EXITS_H_
#define GLYFRULE_TOOL_EXITS_H_

#include <string>
#include <string_view>

namespace glyfrule {

/// How a run ends early: Fatal throws it and RunTool catches it, so every
/// owner on the way out (an image, a FreeType face) is destroyed first.
struct ToolExit {
  std::string message;
  int status;
};

/// `text` with every control character written as \n, \r, \t or \xHH,
/// and every byte that is not part of UTF-8 as \xHH: a message may quote
/// what a user gave (an argument, a path), which may hold a line break or
/// a name in another encoding, and must still print as one line of text.
std::string Escaped(std::string_view text);

/// Writes the tool's name (as given to RunTool), ": ", Escaped(`message`)
/// and a line feed to standard error in one write. Never fails: a
/// diagnostic that cannot be written has nowhere else to go.
void Note(std::string_view message);

/// Ends the run with Note(`message`) and `status`, or with the tool's
/// failure status (RunTool's `failedStatus`) when none is given. Throws
/// ToolExit; outside RunTool that would end the process uncaught.
[[noreturn]] void Fatal(std::string_view message);
[[noreturn]] void Fatal(std::string_view message, int status);

/// The whole of a tool's main(): ignores SIGXFSZ, so that a write past
/// the file-size limit fails with EFBIG as any write may, runs
/// `run(argc, argv)` and returns its status. A ToolExit ends with its line and status; running out of
/// memory with "out of memory", and any other exception with its text,
/// both with `failedStatus`, so no exception ever reaches the user raw.
/// `tool` must outlive the run (a string literal).
int RunTool(std::string_view tool, int failedStatus, int (*run)(int argc, char** argv), int argc,
            char** argv);

}  // namespace glyfrule

#endif  // GLYFRULE_TOOL_EXITS_H_
