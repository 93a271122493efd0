// Keys in the layer's terms for the desktop hosts, whose keyboards xkbcommon reads (X11's and
// Wayland's): the Windows virtual-key code for a keysym (what the keyboard layout makes
// of the key with the current modifiers) and the xkb keycode (where the key sits, for layouts whose
// letters are not Latin; the kernel's code plus 8 on both). Pure, tested as a table.
#pragma once

#include <cstdint>

namespace ui::desktop {

// 0 when the key has no virtual-key code the program could see.
int VirtualKeyFor(std::uint32_t keysym, std::uint32_t keycode);

}  // namespace ui::desktop
