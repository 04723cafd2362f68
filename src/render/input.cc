/*
 * Loads a whole stream into memory under a fixed cap and turns the error number of a failed read
 * into a message that names the input.
 */
#include "render/input.h"

#include <cerrno>
#include <cstring>

#include "files/whole_file.h"

namespace glyfrule {

bool ReadInput(const std::string& path, std::string* data, std::string* error) {
  const bool standardInput = path.empty() || path == "-";
  if (const int err = ReadWholeFile(standardInput ? "-" : path, kMaxStreamBytes, data); err != 0) {
    *error = "cannot read " + (standardInput ? std::string("standard input") : path) + ": " +
             (err == EFBIG ? "more than " + std::to_string(kMaxStreamBytes >> 20) +
                                 " MiB of input (a sheet job is a few MB)"
                           : std::string(std::strerror(err)));
    // Drops whatever the failed read left behind, so a caller cannot take part of a stream for a
    // job.
    data->clear();
    return false;
  }
  return true;
}

}  // namespace glyfrule
