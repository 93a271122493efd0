// The pixels of the dotted focus mark, for every drawing target to set in its own way: every other
// pixel of a one-pixel outline just inside a rectangle, starting at its top-left corner, kept to
// an area.
#pragma once

#include "ui/geometry.h"

namespace ui {

// Calls set(x, y) once for each pixel of the mark inside `area`.
template <typename Set>
void ForEachDottedFramePixel(const Rect& r, const Rect& area, Set&& set) {
  const auto dot = [&](int x, int y) {
    if (((x - r.x) + (y - r.y)) % 2 == 0 && area.Contains(x, y)) set(x, y);
  };
  for (int x = r.x; x < r.x + r.w; ++x) {
    dot(x, r.y);
    dot(x, r.y + r.h - 1);
  }
  for (int y = r.y + 1; y < r.y + r.h - 1; ++y) {
    dot(r.x, y);
    dot(r.x + r.w - 1, y);
  }
}

}  // namespace ui
