// Keysyms to virtual-key codes; the keypad follows Num Lock because the layout already turned the
// key into a digit or a cursor keysym.
#include "ui/kit/desktop/desktop_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>
#include <string_view>

namespace ui::desktop {
namespace {

struct KeyRow {
  std::uint32_t keysym;
  int vk;
};

constexpr std::array kKeys{
    KeyRow{XKB_KEY_BackSpace, 8},
    KeyRow{XKB_KEY_Tab, 9},
    KeyRow{XKB_KEY_ISO_Left_Tab, 9},
    KeyRow{XKB_KEY_Clear, 12},
    KeyRow{XKB_KEY_Return, 13},
    KeyRow{XKB_KEY_KP_Enter, 13},
    KeyRow{XKB_KEY_Shift_L, 16},
    KeyRow{XKB_KEY_Shift_R, 16},
    KeyRow{XKB_KEY_Control_L, 17},
    KeyRow{XKB_KEY_Control_R, 17},
    KeyRow{XKB_KEY_Alt_L, 18},
    KeyRow{XKB_KEY_Alt_R, 18},
    KeyRow{XKB_KEY_Meta_L, 18},
    KeyRow{XKB_KEY_Meta_R, 18},
    KeyRow{XKB_KEY_ISO_Level3_Shift, 18},
    KeyRow{XKB_KEY_Mode_switch, 18},
    KeyRow{XKB_KEY_Pause, 19},
    KeyRow{XKB_KEY_Caps_Lock, 20},
    KeyRow{XKB_KEY_Escape, 27},
    KeyRow{XKB_KEY_space, 32},
    KeyRow{XKB_KEY_Prior, 33},
    KeyRow{XKB_KEY_Next, 34},
    KeyRow{XKB_KEY_End, 35},
    KeyRow{XKB_KEY_Home, 36},
    KeyRow{XKB_KEY_Left, 37},
    KeyRow{XKB_KEY_Up, 38},
    KeyRow{XKB_KEY_Right, 39},
    KeyRow{XKB_KEY_Down, 40},
    KeyRow{XKB_KEY_Select, 41},
    KeyRow{XKB_KEY_Execute, 43},
    KeyRow{XKB_KEY_Print, 44},
    KeyRow{XKB_KEY_Insert, 45},
    KeyRow{XKB_KEY_Delete, 46},
    KeyRow{XKB_KEY_Help, 47},
    KeyRow{XKB_KEY_Super_L, 91},
    KeyRow{XKB_KEY_Super_R, 92},
    KeyRow{XKB_KEY_Menu, 93},
    // The keypad: digits with Num Lock on, cursor keys with it off.
    KeyRow{XKB_KEY_KP_0, 96},
    KeyRow{XKB_KEY_KP_1, 97},
    KeyRow{XKB_KEY_KP_2, 98},
    KeyRow{XKB_KEY_KP_3, 99},
    KeyRow{XKB_KEY_KP_4, 100},
    KeyRow{XKB_KEY_KP_5, 101},
    KeyRow{XKB_KEY_KP_6, 102},
    KeyRow{XKB_KEY_KP_7, 103},
    KeyRow{XKB_KEY_KP_8, 104},
    KeyRow{XKB_KEY_KP_9, 105},
    KeyRow{XKB_KEY_KP_Multiply, 106},
    KeyRow{XKB_KEY_KP_Add, 107},
    KeyRow{XKB_KEY_KP_Subtract, 109},
    KeyRow{XKB_KEY_KP_Decimal, 110},
    KeyRow{XKB_KEY_KP_Divide, 111},
    KeyRow{XKB_KEY_KP_Insert, 45},
    KeyRow{XKB_KEY_KP_End, 35},
    KeyRow{XKB_KEY_KP_Down, 40},
    KeyRow{XKB_KEY_KP_Next, 34},
    KeyRow{XKB_KEY_KP_Left, 37},
    KeyRow{XKB_KEY_KP_Begin, 12},
    KeyRow{XKB_KEY_KP_Right, 39},
    KeyRow{XKB_KEY_KP_Home, 36},
    KeyRow{XKB_KEY_KP_Up, 38},
    KeyRow{XKB_KEY_KP_Prior, 33},
    KeyRow{XKB_KEY_KP_Delete, 46},
    KeyRow{XKB_KEY_Num_Lock, 144},
    KeyRow{XKB_KEY_Scroll_Lock, 145},
    // The punctuation keys of a US layout, under either of their levels.
    KeyRow{XKB_KEY_semicolon, 186},
    KeyRow{XKB_KEY_colon, 186},
    KeyRow{XKB_KEY_equal, 187},
    KeyRow{XKB_KEY_plus, 187},
    KeyRow{XKB_KEY_comma, 188},
    KeyRow{XKB_KEY_less, 188},
    KeyRow{XKB_KEY_minus, 189},
    KeyRow{XKB_KEY_underscore, 189},
    KeyRow{XKB_KEY_period, 190},
    KeyRow{XKB_KEY_greater, 190},
    KeyRow{XKB_KEY_slash, 191},
    KeyRow{XKB_KEY_question, 191},
    KeyRow{XKB_KEY_grave, 192},
    KeyRow{XKB_KEY_asciitilde, 192},
    KeyRow{XKB_KEY_bracketleft, 219},
    KeyRow{XKB_KEY_braceleft, 219},
    KeyRow{XKB_KEY_backslash, 220},
    KeyRow{XKB_KEY_bar, 220},
    KeyRow{XKB_KEY_bracketright, 221},
    KeyRow{XKB_KEY_braceright, 221},
    KeyRow{XKB_KEY_apostrophe, 222},
    KeyRow{XKB_KEY_quotedbl, 222},
};

// X keycodes (evdev's plus 8) of the letter and digit keys, by position: a layout whose letters
// are not Latin (Cyrillic, Greek, ...) still names these keys by where they are, as Windows 3.x
// does.
constexpr const char* kLetterRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr std::uint32_t kLetterRowStart[] = {24, 38, 52};
constexpr std::uint32_t kDigitOneKeycode = 10;  // 1 .. 9, then 0 at 19
// The punctuation keys by position, for layouts that put other characters there (ä, ü, é ...).
struct PositionRow {
  std::uint32_t keycode;
  int vk;
};
constexpr std::array kPunctuationKeycodes{
    PositionRow{20, 189}, PositionRow{21, 187}, PositionRow{34, 219}, PositionRow{35, 221},
    PositionRow{47, 186}, PositionRow{48, 222}, PositionRow{49, 192}, PositionRow{51, 220},
    PositionRow{59, 188}, PositionRow{60, 190}, PositionRow{61, 191}, PositionRow{94, 226},
};

}  // namespace

int VirtualKeyFor(std::uint32_t keysym, std::uint32_t keycode) {
  if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) return static_cast<int>(keysym - XKB_KEY_a) + 'A';
  if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) return static_cast<int>(keysym);
  if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) return static_cast<int>(keysym);
  if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24) return 112 + static_cast<int>(keysym - XKB_KEY_F1);
  for (const KeyRow& row : kKeys) {
    if (row.keysym == keysym) return row.vk;
  }
  for (int r = 0; r < 3; ++r) {
    const std::string_view letters = kLetterRows[r];
    if (keycode >= kLetterRowStart[r] && keycode < kLetterRowStart[r] + letters.size()) {
      return letters[keycode - kLetterRowStart[r]];
    }
  }
  if (keycode >= kDigitOneKeycode && keycode < kDigitOneKeycode + 9) {
    return '1' + static_cast<int>(keycode - kDigitOneKeycode);
  }
  if (keycode == kDigitOneKeycode + 9) return '0';
  for (const PositionRow& row : kPunctuationKeycodes) {
    if (row.keycode == keycode) return row.vk;
  }
  return 0;
}

}  // namespace ui::desktop
