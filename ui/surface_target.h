// The drawing target over a memory surface: the reference that every host's target matches pixel
// for pixel. The simulation host draws its windows into these, and so may any host that shows
// pixels from memory.
#pragma once

#include "ui/draw_target.h"
#include "ui/surface.h"

namespace ui {

class SurfaceTarget final : public DrawTarget {
 public:
  SurfaceTarget() = default;
  SurfaceTarget(int width, int height, Color fill = 0) : own_(width, height, fill) {}
  // Draws onto a surface that someone else owns and that outlives this target.
  explicit SurfaceTarget(Surface& surface) : surface_(surface) {}
  SurfaceTarget(const SurfaceTarget&) = delete;
  SurfaceTarget& operator=(const SurfaceTarget&) = delete;

  Surface& surface() { return surface_; }
  const Surface& surface() const { return surface_; }

  Size Extent() const override { return {surface_.Width(), surface_.Height()}; }
  void FillRect(const Rect& r, Color color) override { surface_.Fill(r, color); }
  void TransferBitmap(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy,
                      RasterOp op) override {
    surface_.Blit(dx, dy, w, h, src.pixels, sx, sy, op);
  }
  // Only targets in memory can be read: a transfer from another kind of target draws nothing.
  void TransferTarget(int dx, int dy, int w, int h, const DrawTarget& src, int sx, int sy,
                      RasterOp op) override;
  void DrawGlyphs(const GlyphRun& run) override;
  void DrawDottedFrame(const Rect& r, const Rect& clip, Color color) override;

 private:
  Surface own_;
  Surface& surface_ = own_;
};

}  // namespace ui
