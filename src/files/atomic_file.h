// Files that appear whole or not at all: written under a temporary name in
// the same folder and renamed into place.
#ifndef GLYFRULE_FILES_ATOMIC_FILE_H_
#define GLYFRULE_FILES_ATOMIC_FILE_H_

#include <string>
#include <string_view>

namespace glyfrule {

/// Writes `bytes` to `path`: to a new temporary file beside `path` first,
/// flushed and closed, and only then renamed to `path`. Returns false with
/// `*error` = "cannot write PATH: REASON" when any step fails; the
/// temporary file is then removed and `path` is untouched.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace glyfrule

#endif  // GLYFRULE_FILES_ATOMIC_FILE_H_
