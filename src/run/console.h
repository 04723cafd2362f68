// Writes to standard output and standard error.
#ifndef GLYFRULE_RUN_CONSOLE_H_
#define GLYFRULE_RUN_CONSOLE_H_

#include <string_view>

namespace glyfrule {

/// Capacity of one WriteStdErr text.
inline constexpr std::size_t kStdErrCapacity = 255;

/// Writes `text` to standard output in full. Returns false and sets errno
/// when the write fails.
bool WriteStdOut(std::string_view text);

/// Writes `text` to standard error in full, uncut, for the notice and
/// help that must not reach the printer. Returns false and sets errno when
/// the write fails.
bool WriteStdErrInFull(std::string_view text);

/// Writes `text` (cut to kStdErrCapacity) to standard error in a single
/// write. A failure is ignored: there is nowhere left to report it.
void WriteStdErr(std::string_view text);

}  // namespace glyfrule

#endif  // GLYFRULE_RUN_CONSOLE_H_
