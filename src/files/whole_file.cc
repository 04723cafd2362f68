#include "files/whole_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace glyfrule {
namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

int ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string* data) {
  std::unique_ptr<FILE, FileCloser> owned;
  FILE* f = stdin;
  if (path != "-") {
    owned.reset(std::fopen(path.c_str(), "rb"));
    if (!owned) return errno ? errno : EIO;
    f = owned.get();
  }
  data->clear();
  // A regular file's size is known: one allocation, not a chain of
  // copies as the string grows (a 600-dpi scan is tens of MB).
  struct stat st;
  if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    data->reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size),
                                        maxBytes > 0 ? maxBytes + 1 : SIZE_MAX));
  char buf[1 << 16];
  std::size_t n;
  errno = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    data->append(buf, n);
    if (maxBytes > 0 && data->size() > maxBytes) return EFBIG;
  }
  if (std::ferror(f)) return errno ? errno : EIO;
  return 0;
}

}  // namespace glyfrule
