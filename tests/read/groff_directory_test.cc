// The groff font directory: the font beside the DESC it needs, and a DESC
// of another device never overwritten.
#include "read/groff_directory.h"

#include <fstream>

#include <gtest/gtest.h>

#include "read/metric_files.h"
#include "support/test_files.h"

namespace glyfrule {
namespace {

using test::ReadFileBytes;
using test::TempDir;

TEST(GroffDirectoryTest, WritesTheFontBesideTheDeviceAt300Units) {
  TempDir dir("groff-dir");
  const std::string fonts = dir.Path("fonts");
  std::string error;
  ASSERT_TRUE(WriteGroffDirectory(fonts, "GR", "name GR\n", &error)) << error;
  EXPECT_EQ(ReadFileBytes(fonts + "/devlj4/GR"), "name GR\n");
  const std::string desc = ReadFileBytes(fonts + "/devlj4/DESC");
  EXPECT_EQ(desc, FormatGroffDesc());
  EXPECT_NE(desc.find("\nres 300\nunitwidth 25400\n"), std::string::npos);
  // A second font joins the first; a DESC that differs only in its
  // comments (another version's) is the same device.
  std::ofstream(fonts + "/devlj4/DESC", std::ios::binary) << "# older\n" << desc;
  ASSERT_TRUE(WriteGroffDirectory(fonts, "GB", "name GB\n", &error)) << error;
  EXPECT_EQ(ReadFileBytes(fonts + "/devlj4/GB"), "name GB\n");
}

TEST(GroffDirectoryTest, KeepsAnotherDevicesDescAndWritesNoFont) {
  TempDir dir("groff-dir");
  const std::string fonts = dir.Path("fonts");
  std::string error;
  ASSERT_TRUE(WriteGroffDirectory(fonts, "GR", "name GR\n", &error));
  const std::string theirs = "res 1200\nunitwidth 6350\n";
  std::ofstream(fonts + "/devlj4/DESC", std::ios::binary) << theirs;
  EXPECT_FALSE(WriteGroffDirectory(fonts, "GB", "name GB\n", &error));
  EXPECT_EQ(error, fonts + "/devlj4/DESC describes another device; glyfrule-read's fonts need its own DESC "
                           "at 300 units an inch: give another folder");
  EXPECT_EQ(ReadFileBytes(fonts + "/devlj4/DESC"), theirs);
  EXPECT_FALSE(std::ifstream(fonts + "/devlj4/GB"));
  // A folder that cannot be made.
  std::ofstream(dir.Path("file")) << "x";
  EXPECT_FALSE(WriteGroffDirectory(dir.Path("file"), "GR", "name GR\n", &error));
  EXPECT_EQ(error.rfind("cannot make " + dir.Path("file") + "/devlj4: ", 0), 0u) << error;
}

}  // namespace
}  // namespace glyfrule
