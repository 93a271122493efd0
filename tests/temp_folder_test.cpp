// The tests' own temporary folders (tests/temp_folder.h): each one new and private, and gone with
// its files when the test is done, so that no run leaves a file another run or user meets.
#include "tests/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace doodlix::testing {
namespace {

TEST(TempFolderTest, EachIsNewPrivateAndRemovedWithItsFiles) {
  std::string first_path, second_path;
  {
    const TempFolder first, second;
    first_path = first.Path();
    second_path = second.Path();
    EXPECT_NE(first_path, second_path);
    EXPECT_EQ(first_path.rfind(::testing::TempDir(), 0), 0u) << first_path << " is not below " << ::testing::TempDir();
    struct stat info {};
    ASSERT_EQ(stat(first_path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "others could read or write the folder";
    std::filesystem::create_directory(first.File("inner"));
    std::ofstream(first.File("inner/file.png")) << "x";
    std::ofstream(second.File("record.rec")) << "y";
    ASSERT_TRUE(std::filesystem::exists(first.File("inner/file.png")));
  }
  EXPECT_FALSE(std::filesystem::exists(first_path)) << "left behind with its files";
  EXPECT_FALSE(std::filesystem::exists(second_path)) << "left behind with its files";
}

}  // namespace
}  // namespace doodlix::testing
