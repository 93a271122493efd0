// X keys in the layer's terms: the original platform's virtual-key code for a keysym (what the
// keyboard layout makes of the key with the current modifiers) and the X keycode (where the key
// sits, for layouts whose letters are not Latin). Pure, tested as a table.
#pragma once

#include <cstdint>

namespace ui::x11 {

// 0 when the key has no virtual-key code the program could see.
int VirtualKeyFor(std::uint32_t keysym, std::uint32_t keycode);

// The layer's shift state (1 Shift, 2 Ctrl, 4 Alt) from an X event's modifier state.
int ShiftStateOf(std::uint16_t x_state);

}  // namespace ui::x11
