// X modifier masks to the layer's shift state.
#include "ui/hosts/x11/x11_keys.h"

#include <xcb/xproto.h>

namespace ui::x11 {

int ShiftStateOf(std::uint16_t x_state) {
  int shift = 0;
  if ((x_state & XCB_MOD_MASK_SHIFT) != 0) shift |= 1;
  if ((x_state & XCB_MOD_MASK_CONTROL) != 0) shift |= 2;
  if ((x_state & XCB_MOD_MASK_1) != 0) shift |= 4;
  return shift;
}

}  // namespace ui::x11
