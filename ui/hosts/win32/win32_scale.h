// The whole-number factor by which the Windows host draws each of the program's pixels on a
// monitor of a given DPI. Pure arithmetic (no windows.h), so that it is built and tested on Linux.
#pragma once

namespace ui::win32 {

// The DPI at which Windows draws at 100 %.
inline constexpr int kBaseDpi = 96;

// The nearest whole factor to dpi / 96, halves going down, and never below 1: 100 % to 150 % draw
// each pixel once, 175 % to 250 % as 2 x 2, 275 % to 350 % as 3 x 3. A whole factor keeps the
// drawings crisp (no pixel is blended with its neighbours), and at 1 the windows are the
// program's pixels exactly.
constexpr int ScaleForDpi(int dpi) {
  const int factor = (dpi + kBaseDpi / 2 - 1) / kBaseDpi;
  return factor < 1 ? 1 : factor;
}

// Whole division that rounds towards minus infinity, for mouse positions left of or above a
// scaled window (a captured mouse can be there).
constexpr int FloorDiv(int value, int divisor) {
  const int q = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? q - 1 : q;
}

}  // namespace ui::win32
