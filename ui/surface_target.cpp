// The memory drawing target: each call works on just the pixels it touches.
#include "ui/surface_target.h"

namespace ui {

void SurfaceTarget::TransferTarget(int dx, int dy, int w, int h, const DrawTarget& src, int sx,
                                   int sy, RasterOp op) {
  // The pointer form of the cast yields null for another kind of target, where a reference cast
  // would throw.
  const auto* from = dynamic_cast<const SurfaceTarget*>(&src);
  if (from != nullptr) surface_.Blit(dx, dy, w, h, from->surface_, sx, sy, op);
}

void SurfaceTarget::DrawGlyphs(const GlyphRun& run) {
  const Rect area = run.clip.Intersect(surface_.Bounds());
  if (area.Empty()) return;
  for (const PlacedGlyph& g : run.glyphs) {
    const GlyphMask& m = *g.mask;
    // Cutting the glyph's box to the visible area keeps the mask indices below in range; a partly
    // hidden glyph starts mid-mask.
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
  const Rect area = clip.Intersect(surface_.Bounds());
  const auto dot = [&](int x, int y) {
    // Parity counts from the frame's own corner, so clipping never shifts the pattern: a 4 by 3
    // frame at (10, 20) has top dots at x 10 and 12, and a side dot at (13, 21).
    if (((x - r.x) + (y - r.y)) % 2 == 0 && area.Contains(x, y)) surface_.Set(x, y, color);
  };
  for (int x = r.x; x < r.x + r.w; ++x) {
    dot(x, r.y);
    dot(x, r.y + r.h - 1);
  }
  // The rows above already covered the corners.
  for (int y = r.y + 1; y < r.y + r.h - 1; ++y) {
    dot(r.x, y);
    dot(r.x + r.w - 1, y);
  }
}

}  // namespace ui
