// The help and version texts out on standard output, failures included.
#ifndef GLYFRULE_RENDER_STANDARD_OUTPUT_H_
#define GLYFRULE_RENDER_STANDARD_OUTPUT_H_

#include <string_view>

namespace glyfrule {

/// Writes `text` to standard output and flushes it. Returns true, or
/// false after one line "glyfrule-render: cannot write standard output:
/// REASON" on standard error (closed, full, read-only).
bool ShowOnStandardOutput(std::string_view text);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_STANDARD_OUTPUT_H_
