/*
 * Checks that WriteFileAtomically replaces a file whole or not at all, and leaves no stray file
 * beside it. The parameterised tests run each case once per AtomicWay and look at the bytes, the
 * mode, the error line and the folder's entries. A last test kills a writing child process at
 * several moments and inspects what is left on the disk.
 */
#include "files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>


#include <gtest/gtest.h>

#include "support/test_files.h"

namespace glyfrule {
namespace {

using test::ReadFileBytes;

// Both ways of making the new file must keep the same promises.
class WriteFileAtomically : public testing::TestWithParam<AtomicWay> {};

TEST_P(WriteFileAtomically, ReplacesTheFileWhole) {
  test::TempDir dir("files");
  const std::string path = dir.path() + "/page-1.png";
  std::string error;
  // Qualified because the fixture of the same name would otherwise be found first.
  ASSERT_TRUE(glyfrule::WriteFileAtomically(path, "first", &error, GetParam())) << error;
  // The length is given because a plain literal would end at the NUL: 3 + 1 + 3 bytes.
  ASSERT_TRUE(glyfrule::WriteFileAtomically(path, std::string_view("sec\0ond", 7), &error, GetParam()))
      << error;
  EXPECT_EQ(ReadFileBytes(path), std::string("sec\0ond", 7));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"page-1.png"});
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // umask can be read only by setting it, so it is put back at once. A mask of 022 makes the
  // expected mode 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);  // an ordinary file, not a private temporary one
}

TEST_P(WriteFileAtomically, LeavesNothingBehindWhenItFails) {
  std::string error;
  EXPECT_FALSE(glyfrule::WriteFileAtomically("/nonexistent-folder/x.png", "data", &error, GetParam()));
  EXPECT_EQ(error, "cannot write /nonexistent-folder/x.png: No such file or directory");

  if (geteuid() != 0) {  // root writes into read-only folders all the same
    test::TempDir dir("files");
    chmod(dir.path().c_str(), 0500);
    EXPECT_FALSE(glyfrule::WriteFileAtomically(dir.path() + "/x.png", "data", &error, GetParam()));
    EXPECT_EQ(error, "cannot write " + dir.path() + "/x.png: Permission denied");
  }
}

TEST_P(WriteFileAtomically, KeepsTheOldFileWhenTheRenameFails) {
  test::TempDir dir("files");
  const std::string path = dir.path() + "/taken";
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);  // a folder cannot be replaced by a file
  std::string error;
  EXPECT_FALSE(glyfrule::WriteFileAtomically(path, "data", &error, GetParam()));
  EXPECT_EQ(error, "cannot write " + path + ": Is a directory");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"taken"});
  rmdir(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Ways, WriteFileAtomically,
                         testing::Values(AtomicWay::kUnnamedFirst, AtomicWay::kTemporaryName),
                         [](const testing::TestParamInfo<AtomicWay>& info) {
                           return info.param == AtomicWay::kUnnamedFirst ? "Unnamed" : "TemporaryName";
                         });

// A run killed while it writes pages leaves only whole pages, and no
// temporary file, where the file system makes unnamed files.
TEST(WriteFileAtomicallyKilled, LeavesOnlyWholeFiles) {
  test::TempDir dir("files");
  const int probe = open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "no unnamed files on " << dir.path();
  close(probe);
  // 8 MiB a page makes it likely that a kill lands in the middle of a write.
  const std::string page(8 << 20, 'p');
  for (const int delayMs : {5, 40, 150}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string error;
      // Runs until the kill, so the child never returns into the test framework.
      for (int i = 0;; ++i)
        glyfrule::WriteFileAtomically(dir.path() + "/page-" + std::to_string(i) + ".png", page, &error);
    }
    usleep(delayMs * 1000);
    kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped it writes nothing more to the folder, so the listing is stable. An
    // empty folder passes too, as when the first page was not finished.
    waitpid(child, &status, 0);
    for (const std::string& name : dir.Entries()) {
      EXPECT_EQ(name.rfind("page-", 0), 0u) << name << " left behind";
      struct stat st;
      ASSERT_EQ(stat((dir.path() + "/" + name).c_str(), &st), 0);
      EXPECT_EQ(st.st_size, static_cast<off_t>(page.size())) << name << " is not whole";
    }
  }
}

}  // namespace
}  // namespace glyfrule
