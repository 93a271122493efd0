// The memory drawing target: each call works on just the pixels it touches.
#include "ui/layer/surface_target.h"

#include "ui/layer/dotted_frame.h"

namespace ui {

// Draws fills, block copies, glyph masks and dotted frames into a memory surface, and widens
// painted_ by the area each call may have coloured. Pixels outside painted_ are black, which lets
// a black fill touch only its overlap with that rectangle. A coloured write therefore needs a
// matching Paint, or a later black fill would leave its pixels standing.
void SurfaceTarget::FillRect(const Rect& r, Color color) {
  const Rect area = r.Intersect(surface_.Bounds());
  if (color != 0) {
    surface_.Fill(area, color);
    Paint(area);
    return;
  }
  // Outside painted_ the pixels are black already.
  const Rect blackened = area.Intersect(painted_);
  surface_.Fill(blackened, 0);
  // Only a fill that covers all of painted_ empties it; after a partial one the rectangle stays
  // larger than needed, which is still correct.
  if (blackened == painted_) painted_ = {};
}

void SurfaceTarget::TransferTarget(int dx, int dy, int w, int h, const DrawTarget& src, int sx,
                                   int sy, RasterOp op) {
  const SurfaceTarget& from = SourceOfKind<SurfaceTarget>(src, "memory");
  Paint(surface_.Blit(dx, dy, w, h, from.surface_, sx, sy, op));
}

void SurfaceTarget::DrawGlyphs(const GlyphRun& run) {
  const Rect area = run.clip.Intersect(surface_.Bounds());
  if (area.Empty()) return;
  for (const PlacedGlyph& g : run.glyphs) {
    const GlyphMask& m = *g.mask;
    const Rect ink = Rect{g.x, g.y, m.width, m.rows}.Intersect(area);
    Paint(ink);
    for (int py = ink.y; py < ink.y + ink.h; ++py) {
      // Mask rows count from g.y, so a glyph at y = -2 clipped to start at 0 reads from its row 2.
      const std::uint8_t* row = m.ink.data() + static_cast<std::size_t>(py - g.y) * m.width;
      for (int px = ink.x; px < ink.x + ink.w; ++px) {
        if (row[px - g.x] != 0) surface_.Set(px, py, run.color);
      }
    }
  }
}

void SurfaceTarget::DrawDottedFrame(const Rect& r, const Rect& clip, Color color) {
  const Rect area = clip.Intersect(surface_.Bounds());
  Paint(r.Intersect(area));
  ForEachDottedFramePixel(r, area,
                          [&](int x, int y) { surface_.Set(x, y, color); });
}

}  // namespace ui
