// The KeyPress rule: which key presses also produce a character code, and which one. Every host
// calls this so the program sees the same KeyDown/KeyPress pairs in tests and on the desktop.
#include "ui/kit/keys.h"

#include "ui/geometry.h"

namespace ui {

int CharCodeFor(int key_code, int shift, char32_t text) {
  // Alt turns every key into a menu or access-key stroke: no character.
  if (shift & kAltMask) return -1;
  switch (key_code) {
    case key::kShift:
    case key::kControl:
    case key::kMenu:
      return -1;
    case key::kReturn:
    case key::kEscape:
    case key::kBack:
    case key::kTab:
      return key_code;
    default:
      break;
  }
  // Arrows and function keys never type, whatever the layout says.
  if (key_code >= key::kLeft && key_code <= key::kDown) return -1;
  if (key_code >= key::kF1 && key_code < key::kF1 + 24) return -1;
  if (shift & kCtrlMask) {
    // Ctrl with a letter gives the control characters 1 to 26, with or without Shift.
    if (key_code >= 'A' && key_code <= 'Z') return key_code - 'A' + 1;
    if (key_code == key::kSpace) return ' ';
    return -1;
  }
  // Printable characters of the one-byte character set; control and delete codes do not type.
  if (text >= 0x20 && text != 0x7F && text <= 0xFF) return static_cast<int>(text);
  return -1;
}

}  // namespace ui
