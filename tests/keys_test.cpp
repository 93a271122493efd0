// Checks the KeyPress rule shared by every host: a table of key code, shift state and layout text
// against the character code the key must produce (or none), covering printable keys, the four
// control keys, Ctrl+letter with and without Shift, Alt, arrows, function keys and lone modifiers.
#include <gtest/gtest.h>

#include <vector>

#include "ui/geometry.h"
#include "ui/kit/keys.h"

namespace ui {
namespace {

TEST(KeysTest, CharCodeTable) {
  struct Case {
    const char* what;
    int key_code;
    int shift;
    char32_t text;
    int expected;
  };
  const std::vector<Case> cases = {
      {"a", 'A', 0, 'a', 'a'},
      {"Shift+a", 'A', kShiftMask, 'A', 'A'},
      {"7", '7', 0, '7', '7'},
      {"Shift+1", '1', kShiftMask, '!', '!'},
      {"period", 190, 0, '.', '.'},
      {"space", key::kSpace, 0, ' ', ' '},
      {"Latin-1 letter", 222, 0, 0xE9, 0xE9},
      {"beyond one byte", 'E', 0, 0x20AC, -1},
      {"Enter", key::kReturn, 0, 0, 13},
      {"Shift+Enter", key::kReturn, kShiftMask, 0, 13},
      {"Esc", key::kEscape, 0, 0, 27},
      {"Backspace", key::kBack, 0, 0, 8},
      {"Tab", key::kTab, 0, 0, 9},
      {"Shift+Tab", key::kTab, kShiftMask, 0, 9},
      {"Ctrl+a", 'A', kCtrlMask, 'a', 1},
      {"Ctrl+z", 'Z', kCtrlMask, 'z', 26},
      {"Ctrl+Shift+R", 'R', kCtrlMask | kShiftMask, 'R', 18},
      {"Ctrl+space", key::kSpace, kCtrlMask, ' ', ' '},
      {"Ctrl+1", '1', kCtrlMask, '1', -1},
      {"Alt+o", 'O', kAltMask, 'o', -1},
      {"Alt+Enter", key::kReturn, kAltMask, 0, -1},
      {"Ctrl+Alt+R", 'R', kCtrlMask | kAltMask, 'r', -1},
      {"Left", key::kLeft, 0, 0, -1},
      {"Right", key::kRight, 0, 0, -1},
      {"Up", key::kUp, 0, 0, -1},
      {"Down with layout text", key::kDown, 0, '2', -1},
      {"F1", key::kF1, 0, 0, -1},
      {"F12", key::kF1 + 11, 0, 0, -1},
      {"Shift alone", key::kShift, kShiftMask, 0, -1},
      {"Ctrl alone", key::kControl, kCtrlMask, 0, -1},
      {"Alt alone", key::kMenu, kAltMask, 0, -1},
      {"Delete", 46, 0, 0x7F, -1},
      {"Insert", 45, 0, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharCodeFor(c.key_code, c.shift, c.text), c.expected)
        << c.what << ": expected " << c.expected;
  }
}

}  // namespace
}  // namespace ui
