// How glyfrule-render ends: its exit statuses and the one-line diagnostics.
#ifndef GLYFRULE_RENDER_FATAL_H_
#define GLYFRULE_RENDER_FATAL_H_

#include <string>
#include <string_view>

namespace glyfrule {

inline constexpr int kRenderOk = 0;
/// The input, a font or an output file failed.
inline constexpr int kRenderFailed = 1;
/// The command line is wrong.
inline constexpr int kRenderUsage = 2;

/// How a run ends early: main() catches it, writes the message and
/// returns the status, so every owner on the way out is destroyed.
struct RenderExit {
  std::string message;
  int status;
};

/// Ends the run: throws RenderExit{`message`, `status`}, which main()
/// turns into "glyfrule-render: " + `message` + LF on standard error and
/// the exit status.
[[noreturn]] void Fatal(std::string_view message, int status = kRenderFailed);

/// Writes "glyfrule-render: " + `message` + LF to standard error.
void Note(std::string_view message);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_FATAL_H_
