#include "files/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace glyfrule {
namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  auto fail = [&](int err) {
    *error = "cannot write " + path + ": " + (err ? std::strerror(err) : "write failed");
    return false;
  };
  std::string temp = Folder(path);
  if (temp.back() != '/') temp += '/';
  temp += "." + BaseName(path) + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return fail(errno);
  // mkstemp makes the file 0600; a page is an ordinary file.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::unique_ptr<FILE, FileCloser> file(fdopen(fd, "wb"));
  if (!file) {
    const int err = errno;
    close(fd);
    unlink(temp.c_str());
    return fail(err);
  }
  errno = 0;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  int err = errno;
  if (ok && std::fflush(file.get()) != 0) ok = false, err = errno;
  if (ok && std::ferror(file.get())) ok = false;
  if (std::fclose(file.release()) != 0 && ok) ok = false, err = errno;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false, err = errno;
  if (!ok) {
    unlink(temp.c_str());
    return fail(err);
  }
  return true;
}

}  // namespace glyfrule
