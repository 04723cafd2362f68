// Files that appear whole or not at all, and leave nothing behind when
// the run is killed half way.
#ifndef GLYFRULE_FILES_ATOMIC_FILE_H_
#define GLYFRULE_FILES_ATOMIC_FILE_H_

#include <string>
#include <string_view>

namespace glyfrule {

/// How WriteFileAtomically makes the new file before it takes the name.
enum class AtomicWay {
  /// An unnamed file in the folder (O_TMPFILE), linked in by linkat once
  /// it is complete: a kill leaves nothing. Where the file system cannot
  /// make one, the temporary name below.
  kUnnamedFirst,
  /// A hidden file ".NAME.XXXXXX" beside `path`, renamed into place: a
  /// kill during the write leaves it behind. For tests of that way.
  kTemporaryName,
};

/// Writes `bytes` to `path` so that a reader sees the old file or the
/// whole new one, never a part: the new file is written, flushed to the
/// disk (fsync) and only then linked or renamed to `path`, with the
/// permissions of an ordinary new file (0666 less the umask). Returns
/// false with `*error` = "cannot write PATH: REASON" when any step fails;
/// `path` is then untouched and nothing of the attempt is left.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error,
                         AtomicWay way = AtomicWay::kUnnamedFirst);

}  // namespace glyfrule

#endif  // GLYFRULE_FILES_ATOMIC_FILE_H_
