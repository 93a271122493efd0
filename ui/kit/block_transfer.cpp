// The geometry of a block transfer, shared by the window systems' drawing targets.
#include "ui/kit/block_transfer.h"

namespace ui {

[[gnu::hot]] BlockTransfer PlanBlockTransfer(int dx, int dy, int w, int h, Size dst, Size src, int sx, int sy,
                                           RasterOp op) {
  BlockTransfer plan;
  if (w <= 0 || h <= 0) return plan;
  const Rect changed = Rect{dx, dy, w, h}.Intersect({0, 0, dst.w, dst.h});
  if (changed.Empty()) return plan;
  // Where the source lands in the destination; outside it the source counts as black, which OR
  // leaves alone and a copy writes.
  plan.to = Rect{dx - sx, dy - sy, src.w, src.h}.Intersect(changed);
  plan.from_x = plan.to.x - (dx - sx);
  plan.from_y = plan.to.y - (dy - sy);
  if (op != RasterOp::kSrcCopy) return plan;
  const Rect& in = plan.to;
  if (in.Empty()) {
    plan.black[0] = changed;
    return plan;
  }
  // The bands of `changed` above, below, left and right of `in`.
  plan.black = {Rect{changed.x, changed.y, changed.w, in.y - changed.y},
                Rect{changed.x, in.y + in.h, changed.w, changed.y + changed.h - (in.y + in.h)},
                Rect{changed.x, in.y, in.x - changed.x, in.h},
                Rect{in.x + in.w, in.y, changed.x + changed.w - (in.x + in.w), in.h}};
  return plan;
}

}  // namespace ui
