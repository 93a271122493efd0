// Checks the animation's arithmetic on its own: the half-to-even rounding of the lower track, the
// limit comparison, and the order of the styles.
#include <gtest/gtest.h>

#include <vector>

#include "saver/stamp_rules.h"

namespace doodlix {
namespace {

TEST(StampRules, LowerTrackRoundsHalfToEven) {
  struct Case {
    std::int16_t y;
    std::int16_t track;
  };
  const std::vector<Case> cases = {
      {9, 36}, {10, 36}, {11, 38}, {12, 38}, {0, 26}, {-1, 26}, {-2, 24}, {-3, 24}, {445, 472}, {446, 472},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LowerTrackY(c.y), c.track) << "y = " << c.y;
    // A lower stamp lies 5 below the track and leaves the track 25 above it.
    EXPECT_EQ(LowerTrackY(c.y) - kLowerRise - c.y, c.y % 2 == 0 ? 1 : 2) << "drift for y = " << c.y;
  }
}

TEST(StampRules, OnlyAPositionBeyondTheLimitEndsARow) {
  EXPECT_FALSE(PastLimit(603, 604));
  EXPECT_FALSE(PastLimit(604, 604));
  EXPECT_TRUE(PastLimit(605, 604));
  EXPECT_TRUE(PastLimit(9, 8));
  EXPECT_TRUE(PastLimit(9, -27));
}

// What frames each style stamps is checked by its pages (animation_test.cpp); here only the cycle.
TEST(StampRules, StylesFollowEachOtherAndWrapAround) {
  std::vector<int> order;
  std::int16_t style = 0;
  for (int i = 0; i < 8; ++i) order.push_back(style = NextStyle(style));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 0, 1, 2}));
}

}  // namespace
}  // namespace doodlix
