// Checks the real hosts' wait rule as a table: no deadline waits for an event, a deadline come or
// passed does not wait, one ahead waits the time left, capped at the system call's largest timeout.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/kit/wait_timeout.h"

namespace ui {
namespace {

TEST(WaitTimeout, TheTimeLeftToTheDeadline) {
  struct Case {
    std::optional<std::int64_t> deadline;
    std::int64_t now;
    std::int64_t expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, 500, kWaitForever}, {500, 500, 0},   {400, 500, 0},   {501, 500, 1},
      {600, 500, 100},                   {1'000'000, 0, 1000}, {-5, -10, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WaitTimeoutMs(c.deadline, c.now, 1000), c.expected)
        << "deadline " << (c.deadline ? std::to_string(*c.deadline) : "none") << " at " << c.now;
  }
}

}  // namespace
}  // namespace ui
