/*
 * Reads whole files and manages a temporary folder for the tests. An empty path_ is the sign that
 * the folder could not be made, and the destructor then does nothing.
 */
#include "support/test_files.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace glyfrule::test {

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TempDir::TempDir(const std::string& tag) {
  std::string name = "/tmp/glyfrule-" + tag + "-XXXXXX";
  // mkdtemp writes the final letters over the Xs in place, so name is the real path only after the
  // call.
  if (mkdtemp(name.data())) path_ = name;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  namespace fs = std::filesystem;
  // Error codes instead of exceptions, which must not leave a destructor.
  std::error_code ignored;
  // A test may leave a folder it made read-only; give every folder back
  // its owner's rights first, so the removal can empty it.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  // A folder gets its rights back in the loop body, before increment steps into it.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
    if (it->is_directory(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace glyfrule::test
