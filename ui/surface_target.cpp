// The memory drawing target: each call works on just the pixels it touches.
#include "ui/surface_target.h"

#include "ui/dotted_frame.h"

namespace ui {

void SurfaceTarget::TransferTarget(int dx, int dy, int w, int h, const DrawTarget& src, int sx,
                                   int sy, RasterOp op) {
  const auto* from = dynamic_cast<const SurfaceTarget*>(&src);
  if (from != nullptr) surface_.Blit(dx, dy, w, h, from->surface_, sx, sy, op);
}

void SurfaceTarget::DrawGlyphs(const GlyphRun& run) {
  const Rect area = run.clip.Intersect(surface_.Bounds());
  if (area.Empty()) return;
  for (const PlacedGlyph& g : run.glyphs) {
    const GlyphMask& m = *g.mask;
    const Rect ink = Rect{g.x, g.y, m.width, m.rows}.Intersect(area);
    for (int py = ink.y; py < ink.y + ink.h; ++py) {
      const std::uint8_t* row = m.ink.data() + static_cast<std::size_t>(py - g.y) * m.width;
      for (int px = ink.x; px < ink.x + ink.w; ++px) {
        if (row[px - g.x] != 0) surface_.Set(px, py, run.color);
      }
    }
  }
}

void SurfaceTarget::DrawDottedFrame(const Rect& r, const Rect& clip, Color color) {
  ForEachDottedFramePixel(r, clip.Intersect(surface_.Bounds()),
                          [&](int x, int y) { surface_.Set(x, y, color); });
}

}  // namespace ui
