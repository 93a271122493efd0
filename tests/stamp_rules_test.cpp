// Checks the animation's arithmetic: the half-to-even rounding of the lower track as a table, and
// the bottom limit in the pages the saver stamps on the simulation host.
#include <gtest/gtest.h>

#include <vector>

#include "apps/doodlix-sim/doodlix_sim.h"
#include "saver/stamp_rules.h"
#include "tests/trace_query.h"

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

// A page ends only when the next row would start beyond the bottom limit (the height less 35): on
// a 521-pixel screen the sixth row starts exactly on it and gets its first stamps; one pixel less
// and the page ends after five rows. (The right limit, and the styles that follow each other, are
// seen in the pages of sim/animation_test.cpp.)
TEST(StampRules, APageEndsOnlyPastTheBottomLimit) {
  struct Case {
    int height;
    std::size_t stamps;  // on the first page
  };
  for (const Case& c : std::vector<Case>{{520, 175}, {521, 177}}) {
    sim::Session s;
    s.host().SetScreenSize({640, c.height});
    s.Start();
    s.RunUntil(30'000);
    const auto pauses = testing::TickTimes(s.Trace(), "tmrPause");
    ASSERT_FALSE(pauses.empty()) << "height " << c.height << ": the page never ended";
    std::size_t stamps = 0;
    for (const ui::TraceRecord* r : testing::Select(s.Trace(), "blit", "dst", "frmDoodlix"))
      stamps += r->t < pauses[0] ? 1 : 0;
    EXPECT_EQ(stamps, c.stamps) << "height " << c.height;
    EXPECT_EQ(pauses[0], static_cast<std::int64_t>(c.stamps) * 100 + 5000) << "height " << c.height;
  }
}

}  // namespace
}  // namespace doodlix
