// A test's own temporary folder: made fresh (mkdtemp, mode 0700) below GoogleTest's TempDir()
// (TEST_TMPDIR, else /tmp), and removed with everything in it when the test is done. Tests write
// their files there, never at a fixed name in a shared folder, where another user's run (or the
// same test's leftover from a run as root) would meet them.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace doodlix::testing {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir();
    if (!pattern.empty() && pattern.back() != '/') pattern += '/';
    pattern += "doodlix-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + pattern);
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // The path of a file named `name` in the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace doodlix::testing
