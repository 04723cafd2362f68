/*
 * Checks ReadWholeFile on a five-byte file with a NUL inside; it returns 0 or an errno value.
 */
#include "files/whole_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <gtest/gtest.h>

namespace glyfrule {
namespace {

TEST(ReadWholeFile, ReadsAllOrSaysWhy) {
  char name[] = "/tmp/glyfrule-whole-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  const std::string bytes("ab\0cd", 5);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), 5);
  close(fd);

  // Not empty, so the next check shows that old contents are replaced.
  std::string data = "stale";
  // A limit of 0 lets all five bytes through.
  EXPECT_EQ(ReadWholeFile(name, 0, &data), 0);
  EXPECT_EQ(data, bytes);
  EXPECT_EQ(ReadWholeFile(name, 5, &data), 0);  // the limit itself is allowed
  EXPECT_EQ(ReadWholeFile(name, 4, &data), EFBIG);
  EXPECT_EQ(ReadWholeFile("/nonexistent/x", 0, &data), ENOENT);
  EXPECT_EQ(ReadWholeFile("/tmp", 0, &data), EISDIR);
  std::remove(name);
}

}  // namespace
}  // namespace glyfrule
