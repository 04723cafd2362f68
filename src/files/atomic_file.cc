#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace glyfrule {
namespace {

/// Tries at a free temporary name before giving up.
constexpr int kNameAttempts = 100;

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME.XXXXXX" beside `path`, the X random.
std::string TemporaryName(const std::string& path) {
  static thread_local std::mt19937 random{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = Folder(path);
  if (name.back() != '/') name += '/';
  name += "." + BaseName(path) + ".";
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

// Writes all of `bytes` and flushes them to the disk. Returns 0 or errno.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return fsync(fd) == 0 ? 0 : errno;
}

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// The unnamed way. Returns 0, errno, or -1 when the file system has no
// unnamed files (the caller then takes the named way).
int WriteUnnamed(const std::string& path, std::string_view bytes) {
  Descriptor file;
  file.fd = open(Folder(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (file.fd < 0) return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? -1 : errno;
  if (const int err = WriteAll(file.fd, bytes)) return err;
  const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno == ENOENT && access("/proc/self/fd", F_OK) != 0) return -1;  // no /proc
  if (errno != EEXIST) return errno;
  // linkat will not replace a file: link under a free temporary name and
  // rename that over the old one. Only a kill between the two leaves it.
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temp = TemporaryName(path);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    if (std::rename(temp.c_str(), path.c_str()) == 0) return 0;
    const int err = errno;
    unlink(temp.c_str());
    return err;
  }
  return EEXIST;
}

// The named way: a hidden file beside `path`, renamed into place.
int WriteNamed(const std::string& path, std::string_view bytes) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temp = TemporaryName(path);
    Descriptor file;
    file.fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    int err = WriteAll(file.fd, bytes);
    if (!err && close(file.fd) != 0) err = errno;
    file.fd = -1;
    if (!err && std::rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err) unlink(temp.c_str());
    return err;
  }
  return EEXIST;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error,
                         AtomicWay way) {
  int err = way == AtomicWay::kUnnamedFirst ? WriteUnnamed(path, bytes) : -1;
  if (err < 0) err = WriteNamed(path, bytes);
  if (err == 0) return true;
  *error = "cannot write " + path + ": " + std::strerror(err);
  return false;
}

}  // namespace glyfrule
