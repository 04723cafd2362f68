// Reading the whole input stream.
#ifndef GLYFRULE_RENDER_INPUT_H_
#define GLYFRULE_RENDER_INPUT_H_

#include <string>

namespace glyfrule {

/// Reads all of `path` (standard input when empty or "-") into `*data`.
/// Returns false with `*error` = "cannot read NAME: REASON".
bool ReadInput(const std::string& path, std::string* data, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_INPUT_H_
