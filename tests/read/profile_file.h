// Row profiles saved from real scans, in tests/read/profiles.
#ifndef GLYFRULE_TESTS_READ_PROFILE_FILE_H_
#define GLYFRULE_TESTS_READ_PROFILE_FILE_H_

#include <fstream>
#include <sstream>
#include <string>

#include "read/row_sampler.h"

namespace glyfrule::test {

/// The row profile in file `name` of PROFILE_DIR (the including target's):
/// lines of x, valid, ink after "#" comments; in a file of several, those
/// after "## `section`". An empty profile where the file or the section
/// is missing.
inline RowProfile LoadProfile(const std::string& name, const std::string& section = "") {
  std::ifstream in(std::string(PROFILE_DIR) + "/" + name);
  RowProfile p;
  std::string line;
  bool mine = section.empty();
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) mine = line.substr(3) == section;
    if (line.empty() || line[0] == '#' || !mine) continue;
    std::istringstream fields(line);
    int x = 0, valid = 0;
    float ink = 0;
    fields >> x >> valid >> ink;
    if (p.ink.empty()) p.origin = -x;
    p.ink.push_back(ink);
    p.valid.push_back(static_cast<unsigned char>(valid));
  }
  return p;
}

}  // namespace glyfrule::test

#endif  // GLYFRULE_TESTS_READ_PROFILE_FILE_H_
