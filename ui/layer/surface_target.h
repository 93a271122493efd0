// The drawing target over a memory surface: the reference that every host's target matches pixel
// for pixel. The simulation host draws its windows into these, and so may any host that shows
// pixels from memory.
#pragma once

#include "ui/layer/draw_target.h"
#include "ui/layer/surface.h"

namespace ui {

class SurfaceTarget final : public DrawTarget {
 public:
  SurfaceTarget() = default;
  SurfaceTarget(int width, int height, Color fill = 0)
      : own_(width, height, fill), painted_(fill == 0 ? Rect{} : own_.Bounds()) {}
  // Draws onto a surface that someone else owns and that outlives this target.
  explicit SurfaceTarget(Surface& surface) : surface_(surface), painted_(surface.Bounds()) {}
  SurfaceTarget(const SurfaceTarget&) = delete;
  SurfaceTarget& operator=(const SurfaceTarget&) = delete;

  // Whoever writes through this reference may write anywhere: the whole surface counts as painted.
  // Not to be kept across this target's own calls.
  Surface& surface() {
    painted_ = surface_.Bounds();
    return surface_;
  }
  const Surface& surface() const { return surface_; }
  // Every pixel outside this rectangle is black (0). A black fill over what is already black is
  // skipped, and a copy of the target need not read past it.
  Rect Painted() const { return painted_; }

  Size Extent() const override { return {surface_.Width(), surface_.Height()}; }
  void FillRect(const Rect& r, Color color) override;
  void TransferBitmap(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy,
                      RasterOp op) override {
    Paint(surface_.Blit(dx, dy, w, h, src.pixels, sx, sy, op));
  }
  // Only targets in memory can be read: a source of another kind is a logic error.
  void TransferTarget(int dx, int dy, int w, int h, const DrawTarget& src, int sx, int sy,
                      RasterOp op) override;
  // The reference's own, faster than the defaults and with the same pixels.
  void DrawGlyphs(const GlyphRun& run) override;
  void DrawDottedFrame(const Rect& r, const Rect& clip, Color color) override;

 private:
  void Paint(const Rect& r) { painted_ = painted_.Union(r); }

  Surface own_;
  Surface& surface_ = own_;
  Rect painted_;
};

}  // namespace ui
