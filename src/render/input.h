// Reading the whole input stream.
#ifndef GLYFRULE_RENDER_INPUT_H_
#define GLYFRULE_RENDER_INPUT_H_

#include <cstddef>
#include <string>

namespace glyfrule {

/// Largest input stream read, in bytes. The largest sheet job (218
/// points, one character a unit) is about 6 MB; ten times that is no
/// sheet, and a stream without end (/dev/zero) stops here.
inline constexpr std::size_t kMaxStreamBytes = 64u << 20;

/// Reads all of `path` (standard input when empty or "-") into `*data`,
/// at most kMaxStreamBytes. Returns false with `*error` = "cannot read
/// NAME: REASON", where a longer stream's reason is "more than 64 MiB of
/// input (a sheet job is a few MB)".
bool ReadInput(const std::string& path, std::string* data, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_INPUT_H_
