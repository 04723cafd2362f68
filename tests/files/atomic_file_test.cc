#include "files/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace glyfrule {
namespace {

using test::ReadFileBytes;
using test::TempDir;

TEST(WriteFileAtomically, ReplacesTheFileWhole) {
  TempDir dir("files");
  const std::string path = dir.path() + "/page-1.png";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, "first", &error)) << error;
  ASSERT_TRUE(WriteFileAtomically(path, std::string_view("sec\0ond", 7), &error)) << error;
  EXPECT_EQ(ReadFileBytes(path), std::string("sec\0ond", 7));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"page-1.png"});
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);  // an ordinary file, not mkstemp's 0600
}

TEST(WriteFileAtomically, LeavesNothingBehindWhenItFails) {
  std::string error;
  EXPECT_FALSE(WriteFileAtomically("/nonexistent-folder/x.png", "data", &error));
  EXPECT_EQ(error, "cannot write /nonexistent-folder/x.png: No such file or directory");

  if (geteuid() != 0) {  // root writes into read-only folders all the same
    TempDir dir("files");
    chmod(dir.path().c_str(), 0500);
    EXPECT_FALSE(WriteFileAtomically(dir.path() + "/x.png", "data", &error));
    EXPECT_EQ(error, "cannot write " + dir.path() + "/x.png: Permission denied");
  }
}

TEST(WriteFileAtomically, KeepsTheOldFileWhenTheRenameFails) {
  TempDir dir("files");
  const std::string path = dir.path() + "/taken";
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);  // a folder cannot be replaced by a file
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(path, "data", &error));
  EXPECT_EQ(error, "cannot write " + path + ": Is a directory");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"taken"});
  rmdir(path.c_str());
}

}  // namespace
}  // namespace glyfrule
