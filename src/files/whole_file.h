// Reading a whole input file, or standard input, into memory.
#ifndef GLYFRULE_FILES_WHOLE_FILE_H_
#define GLYFRULE_FILES_WHOLE_FILE_H_

#include <cstddef>
#include <string>

namespace glyfrule {

/// Reads all of `path` ("-" for standard input) into `*data`. With
/// `maxBytes` above 0, a file longer than that is refused.
/// Returns 0, or the errno of the failure: EFBIG for a file over
/// `maxBytes`, EIO when the system gave no reason. Callers word the
/// message, since each tool names its files its own way.
int ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string* data);

}  // namespace glyfrule

#endif  // GLYFRULE_FILES_WHOLE_FILE_H_
