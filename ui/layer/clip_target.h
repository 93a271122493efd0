// A drawing target that passes every call on to another one, with nothing drawn outside a clip
// rectangle: a host that composes only the changed part of its screen draws the frames and windows
// over that part through it, and leaves the rest as it was.
#pragma once

#include "ui/layer/draw_target.h"

namespace ui {

class ClipTarget final : public DrawTarget {
 public:
  ClipTarget(DrawTarget& inner, const Rect& clip) : inner_(inner), clip_(clip) {}

  Size Extent() const override { return inner_.Extent(); }
  void FillRect(const Rect& r, Color color) override { inner_.FillRect(r.Intersect(clip_), color); }
  void TransferBitmap(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy, RasterOp op) override {
    const Rect to = Rect{dx, dy, w, h}.Intersect(clip_);
    if (!to.Empty()) inner_.TransferBitmap(to.x, to.y, to.w, to.h, src, sx + to.x - dx, sy + to.y - dy, op);
  }
  void TransferTarget(int dx, int dy, int w, int h, const DrawTarget& src, int sx, int sy, RasterOp op) override {
    const Rect to = Rect{dx, dy, w, h}.Intersect(clip_);
    if (!to.Empty()) inner_.TransferTarget(to.x, to.y, to.w, to.h, src, sx + to.x - dx, sy + to.y - dy, op);
  }
  void DrawGlyphs(const GlyphRun& run) override {
    GlyphRun clipped = run;
    clipped.clip = run.clip.Intersect(clip_);
    if (!clipped.clip.Empty()) inner_.DrawGlyphs(clipped);
  }
  void DrawDottedFrame(const Rect& r, const Rect& clip, Color color) override {
    const Rect both = clip.Intersect(clip_);
    if (!both.Empty()) inner_.DrawDottedFrame(r, both, color);
  }

 private:
  DrawTarget& inner_;
  Rect clip_;
};

}  // namespace ui
