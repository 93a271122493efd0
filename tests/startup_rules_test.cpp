// Checks the pure pieces of start-up: which command lines select configure mode, and how the cursor
// routine steers the display count (the exact calls it makes, from a table of starting counts).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/command_line.h"
#include "startup/cursor_state.h"

namespace doodlix {
namespace {

TEST(ConfigureSwitch, OnlySlashCSelectsConfigureMode) {
  struct Case {
    std::string line;
    bool configure;
  };
  const std::vector<Case> cases = {
      {"/c", true},     {"/C", true},    {" /c ", true},  {"\t/c", true},  {"", false},
      {"/s", false},    {"-c", false},   {"/c:123", false}, {"/cc", false}, {"c", false},
      {"/ c", false},   {"/p 123", false}, {"/c /s", false}, {" ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsConfigureSwitch(c.line), c.configure) << "command line \"" << c.line << "\"";
  }
}

// A fake display count that records every call.
struct CountingCursor {
  int count = 0;
  std::vector<bool> calls;
  ShowCursorCall Call() {
    return [this](bool show) {
      calls.push_back(show);
      count += show ? 1 : -1;
      return count;
    };
  }
};

TEST(CursorState, OnAndOffDriveTheCountToTheirTargets) {
  struct Case {
    bool on;
    int start;
    int end;
    std::vector<bool> calls;
  };
  const std::vector<Case> cases = {
      {true, -3, 2, {true, true, true, true, true}},
      {true, 1, 1, {true, false}},            // first call returns 2: one more, with false
      {true, 3, 2, {true, false, false}},     // first call returns 4: two more
      {true, 0, 2, {true, true}},
      {true, 2, 2, {true, false}},
      {false, 0, -1, {false}},
      {false, 3, -1, {false, false, false, false}},
      {false, -5, -6, {false}},               // at least one call even when already hidden
      {false, 2, -1, {false, false, false}},
  };
  for (const Case& c : cases) {
    CountingCursor cursor;
    cursor.count = c.start;
    if (c.on) {
      DriveCursorOn(cursor.Call());
    } else {
      DriveCursorOff(cursor.Call());
    }
    EXPECT_EQ(cursor.count, c.end) << (c.on ? "On" : "Off") << " from " << c.start;
    EXPECT_EQ(cursor.calls, c.calls) << (c.on ? "On" : "Off") << " from " << c.start;
  }
}

}  // namespace
}  // namespace doodlix
