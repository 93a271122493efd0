// Where a block transfer lands, for the drawing targets of window systems (X pixmaps, GDI device
// contexts): the part of the block that has source pixels under it, copied or ORed, and for a copy
// the bands of the block around it, which become black, since pixels outside a source count as
// black. All clipped to the destination, in the program's pixels; the memory target
// (ui/layer/surface_target.h) is the reference these must match.
#pragma once

#include <array>

#include "ui/geometry.h"
#include "ui/layer/surface.h"

namespace ui {

struct BlockTransfer {
  Rect to;                   // destination pixels that get source pixels; may be empty
  int from_x = 0;            // the source pixel that lands on to's top-left corner
  int from_y = 0;
  std::array<Rect, 4> black; // destination pixels a copy blackens; each may be empty
};

// A w x h block at (sx, sy) of a source of size `src`, to (dx, dy) of a destination of size `dst`.
// The copy happens first and the black after, so a transfer within one drawable reads its source
// before anything of it is blackened.
BlockTransfer PlanBlockTransfer(int dx, int dy, int w, int h, Size dst, Size src, int sx, int sy, RasterOp op);

}  // namespace ui
