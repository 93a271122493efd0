// Checks the block-transfer plan that the window systems' drawing targets follow: carried out on
// memory surfaces (the source's part copied or ORed, then the bands blackened), it must give
// exactly what the reference, Surface::Blit, gives, for every placement of a small block around a
// small source and destination, partly or wholly outside either, by copy and by OR.
#include <gtest/gtest.h>

#include <string>

#include "ui/kit/block_transfer.h"
#include "ui/layer/surface.h"

namespace ui {
namespace {

Surface Pattern(int w, int h, Color base) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.Set(x, y, base + static_cast<Color>(y * 16 + x));
  return s;
}

// What a native target does with the plan, done on a surface.
void CarryOut(Surface& dst, const Surface& src, const BlockTransfer& plan, RasterOp op) {
  for (int y = 0; y < plan.to.h; ++y) {
    for (int x = 0; x < plan.to.w; ++x) {
      const Color s = src.At(plan.from_x + x, plan.from_y + y);
      const Color d = dst.At(plan.to.x + x, plan.to.y + y);
      dst.Set(plan.to.x + x, plan.to.y + y, op == RasterOp::kSrcPaint ? (d | s) : s);
    }
  }
  for (const Rect& band : plan.black) dst.Fill(band, 0);
}

TEST(BlockTransfer, EveryPlacementMatchesTheMemoryTarget) {
  const Surface dst0 = Pattern(6, 5, 0x100000);
  const Surface src = Pattern(3, 4, 0x004000);
  for (const RasterOp op : {RasterOp::kSrcCopy, RasterOp::kSrcPaint})
    for (int dx = -3; dx <= 6; ++dx)
      for (int dy = -3; dy <= 5; ++dy)
        for (const int w : {0, 1, 2, 4, 7})
          for (const int h : {0, 1, 3, 6})
            for (const int sx : {-2, 0, 1, 3})
              for (const int sy : {-2, 0, 2, 4}) {
                Surface expected = dst0;
                expected.Blit(dx, dy, w, h, src, sx, sy, op);
                Surface got = dst0;
                CarryOut(got, src, PlanBlockTransfer(dx, dy, w, h, {6, 5}, {3, 4}, sx, sy, op), op);
                ASSERT_EQ(got.Pixels(), expected.Pixels())
                    << (op == RasterOp::kSrcCopy ? "copy" : "OR") << " of " << w << "x" << h << " from (" << sx
                    << "," << sy << ") to (" << dx << "," << dy << ")";
              }
}

}  // namespace
}  // namespace ui
