// X keys to the original platform's virtual-key codes: by keysym for what the layout says, by
// keycode for letters, digits and punctuation of layouts that put other characters there; and
// the shift state from an X event's modifiers.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include "ui/kit/desktop/desktop_keys.h"
#include "ui/hosts/x11/x11_keys.h"

namespace ui::x11 {
namespace {

TEST(X11Keys, VirtualKeyTable) {
  struct Row {
    const char* name;
    std::uint32_t keysym;
    std::uint32_t keycode;
    int vk;
  };
  const Row rows[] = {
      {"a", XKB_KEY_a, 38, 'A'},
      {"shifted A", XKB_KEY_A, 38, 'A'},
      {"z on a German layout's y key", XKB_KEY_z, 29, 'Z'},
      {"digit 5", XKB_KEY_5, 14, '5'},
      {"shifted digit key (%) by position", XKB_KEY_percent, 14, '5'},
      {"Return", XKB_KEY_Return, 36, 13},
      {"keypad Enter", XKB_KEY_KP_Enter, 104, 13},
      {"Escape", XKB_KEY_Escape, 9, 27},
      {"BackSpace", XKB_KEY_BackSpace, 22, 8},
      {"Tab", XKB_KEY_Tab, 23, 9},
      {"Shift+Tab", XKB_KEY_ISO_Left_Tab, 23, 9},
      {"space", XKB_KEY_space, 65, 32},
      {"Left", XKB_KEY_Left, 113, 37},
      {"Down", XKB_KEY_Down, 116, 40},
      {"F1", XKB_KEY_F1, 67, 112},
      {"F12", XKB_KEY_F12, 96, 123},
      {"left Shift", XKB_KEY_Shift_L, 50, 16},
      {"right Control", XKB_KEY_Control_R, 105, 17},
      {"left Alt", XKB_KEY_Alt_L, 64, 18},
      {"AltGr", XKB_KEY_ISO_Level3_Shift, 108, 18},
      {"keypad 7 with Num Lock", XKB_KEY_KP_7, 79, 103},
      {"keypad 7 without Num Lock", XKB_KEY_KP_Home, 79, 36},
      {"keypad point without Num Lock", XKB_KEY_KP_Delete, 91, 46},
      {"semicolon", XKB_KEY_semicolon, 47, 186},
      {"Cyrillic ef on the A key", XKB_KEY_Cyrillic_ef, 38, 'A'},
      {"Greek alpha on the A key", XKB_KEY_Greek_alpha, 38, 'A'},
      {"a-umlaut on the apostrophe key", XKB_KEY_adiaeresis, 48, 222},
      {"the ISO key left of Z", XKB_KEY_less, 94, 188},
      {"an unknown keysym on an unknown key", 0x1008FF11, 122, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(desktop::VirtualKeyFor(row.keysym, row.keycode), row.vk) << row.name;
  }
}

TEST(X11Keys, ShiftState) {
  EXPECT_EQ(ShiftStateOf(0), 0);
  EXPECT_EQ(ShiftStateOf(1), 1);  // Shift
  EXPECT_EQ(ShiftStateOf(4), 2);  // Control
  EXPECT_EQ(ShiftStateOf(8), 4);  // Mod1 (Alt)
  EXPECT_EQ(ShiftStateOf(1 | 4 | 8), 7);
  EXPECT_EQ(ShiftStateOf(2 | 16), 0) << "Caps Lock and Num Lock are not shift keys";
}

}  // namespace
}  // namespace ui::x11
