// The defaults of the drawing calls, made from FillRect alone: what a target gets that has no
// faster way of its own, pixel for pixel the memory target's.
#include "ui/layer/draw_target.h"

#include "ui/layer/dotted_frame.h"

namespace ui {

// Each row of ink inside the clip as one fill a run of set pixels.
void DrawTarget::DrawGlyphs(const GlyphRun& run) {
  const Size extent = Extent();
  const Rect area = run.clip.Intersect({0, 0, extent.w, extent.h});
  if (area.Empty()) return;
  for (const PlacedGlyph& g : run.glyphs) {
    const GlyphMask& m = *g.mask;
    const Rect ink = Rect{g.x, g.y, m.width, m.rows}.Intersect(area);
    for (int py = ink.y; py < ink.y + ink.h; ++py) {
      const std::uint8_t* row = m.ink.data() + static_cast<std::size_t>(py - g.y) * m.width;
      for (int px = ink.x; px < ink.x + ink.w;) {
        if (row[px - g.x] == 0) {
          ++px;
          continue;
        }
        const int start = px;
        while (px < ink.x + ink.w && row[px - g.x] != 0) ++px;
        FillRect({start, py, px - start, 1}, run.color);
      }
    }
  }
}

void DrawTarget::DrawDottedFrame(const Rect& r, const Rect& clip, Color color) {
  const Size extent = Extent();
  ForEachDottedFramePixel(r, clip.Intersect({0, 0, extent.w, extent.h}),
                          [&](int x, int y) { FillRect({x, y, 1, 1}, color); });
}

}  // namespace ui
