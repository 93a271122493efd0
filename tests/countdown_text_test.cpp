// Checks the countdown line's texts: two digits always, "second." only beside 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "about/countdown_text.h"

namespace doodlix {
namespace {

TEST(CountdownText, TwoDigitsAndTheRightWord) {
  struct Case {
    int remaining;
    std::string counter;
    std::string word;
  };
  const std::vector<Case> cases = {
      {55, "55", "seconds."}, {10, "10", "seconds."}, {9, "09", "seconds."},
      {2, "02", "seconds."},  {1, "01", "second."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CounterText(c.remaining), c.counter) << "remaining " << c.remaining;
    EXPECT_EQ(SecondsWord(c.remaining), c.word) << "remaining " << c.remaining;
  }
}

}  // namespace
}  // namespace doodlix
