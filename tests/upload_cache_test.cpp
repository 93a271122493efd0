// Checks the native targets' upload cache: what is found again, which upload goes when it is full
// (the least recently used, not the oldest), and that everything kept is released at the end.
#include <gtest/gtest.h>

#include <vector>

#include "ui/kit/upload_cache.h"

namespace ui {
namespace {

TEST(UploadCache, DropsTheLeastRecentlyUsedAndReleasesTheRestAtTheEnd) {
  std::vector<int> released;
  {
    UploadCache<int> cache(2, [&](int handle) { released.push_back(handle); });
    cache.Add(1, 10);
    cache.Add(2, 20);
    EXPECT_EQ(cache.Find(1), 10) << "the first upload is found again";
    cache.Add(3, 30);  // full: 2 was used longest ago, though 1 is older
    EXPECT_EQ(released, std::vector<int>{20});
    EXPECT_EQ(cache.Find(2), std::nullopt) << "a dropped upload is not found";
    EXPECT_EQ(cache.Find(1), 10);
    EXPECT_EQ(cache.Find(3), 30);
    cache.Add(4, 40);  // 1 is now the least recently used
    EXPECT_EQ(released, (std::vector<int>{20, 10}));
    EXPECT_EQ(cache.Size(), 2u);
  }
  EXPECT_EQ(released, (std::vector<int>{20, 10, 40, 30})) << "what was kept is released at the end";
}

}  // namespace
}  // namespace ui
