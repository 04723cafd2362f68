// Files that appear whole or not at all: written under a temporary name in
// the same folder and renamed into place.
#ifndef GLYFRULE_RENDER_ATOMIC_FILE_H_
#define GLYFRULE_RENDER_ATOMIC_FILE_H_

#include <cstdio>
#include <functional>
#include <string>

namespace glyfrule {

/// Writes `path` through `write`, which gets an open FILE* and returns
/// false when it fails. The data goes to a new temporary file beside
/// `path`, is flushed and closed, and only then renamed to `path`. Returns
/// false with `*error` = "cannot write PATH: REASON" when any step fails;
/// the temporary file is then removed and `path` is untouched.
bool WriteFileAtomically(const std::string& path, const std::function<bool(FILE*)>& write,
                         std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_ATOMIC_FILE_H_
