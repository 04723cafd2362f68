#include "render/input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace glyfrule {
namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool ReadInput(const std::string& path, std::string* data, std::string* error) {
  const bool standardInput = path.empty() || path == "-";
  const std::string name = standardInput ? "standard input" : path;
  std::unique_ptr<FILE, FileCloser> owned;
  FILE* f = stdin;
  if (!standardInput) {
    owned.reset(std::fopen(path.c_str(), "rb"));
    if (!owned) {
      *error = "cannot read " + name + ": " + std::strerror(errno);
      return false;
    }
    f = owned.get();
  }
  data->clear();
  char buf[65536];
  size_t n;
  errno = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data->append(buf, n);
  if (std::ferror(f)) {
    *error = "cannot read " + name + ": " + std::strerror(errno ? errno : EIO);
    return false;
  }
  return true;
}

}  // namespace glyfrule
