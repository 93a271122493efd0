// X's modifier state in the layer's terms. Pure, tested as a table (the keysyms' codes are the
// desktop hosts' shared table, ui/kit/desktop/desktop_keys.h).
#pragma once

#include <cstdint>

namespace ui::x11 {

// The layer's shift state (1 Shift, 2 Ctrl, 4 Alt) from an X event's modifier state.
int ShiftStateOf(std::uint16_t x_state);

}  // namespace ui::x11
