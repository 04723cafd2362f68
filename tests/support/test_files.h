// Files and folders for the tests: what several test files need alike.
#ifndef GLYFRULE_TESTS_SUPPORT_TEST_FILES_H_
#define GLYFRULE_TESTS_SUPPORT_TEST_FILES_H_

#include <string>
#include <vector>

namespace glyfrule::test {

/// Every byte of the file at `path`, or "" when it cannot be read (the
/// comparison that follows then fails and shows it).
std::string ReadFileBytes(const std::string& path);

/// A fresh folder under /tmp, removed with all it holds (read-only
/// folders inside it too) when the owner goes.
class TempDir {
 public:
  /// Makes /tmp/glyfrule-`tag`-XXXXXX; path() is empty when that fails.
  explicit TempDir(const std::string& tag);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  /// path() + "/" + `name`.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  /// The names in the folder, hidden ones included, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

}  // namespace glyfrule::test

#endif  // GLYFRULE_TESTS_SUPPORT_TEST_FILES_H_
