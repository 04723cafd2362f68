#include "render/input.h"

#include <cstring>

#include "files/whole_file.h"

namespace glyfrule {

bool ReadInput(const std::string& path, std::string* data, std::string* error) {
  const bool standardInput = path.empty() || path == "-";
  if (const int err = ReadWholeFile(standardInput ? "-" : path, 0, data); err != 0) {
    *error = "cannot read " + (standardInput ? std::string("standard input") : path) + ": " +
             std::strerror(err);
    return false;
  }
  return true;
}

}  // namespace glyfrule
