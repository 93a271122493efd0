// The one glyph loop: pen, baseline, ink and underline, the same for every glyph source.
#include "ui/layer/text.h"

#include "ui/layer/utf8.h"

namespace ui {

// Hands out mask ids and lays a UTF-8 line out as glyphs. Measuring and drawing add up the same
// advances, so the measured width equals the distance the pen travels. Drawing gathers the glyphs
// into one run of pointers to the source's masks, so the source must keep those masks in place
// until the target has drawn the run.
std::uint64_t NewGlyphMaskId() {
  static std::uint64_t last = 0;
  return ++last;
}

TextRenderer::TextRenderer(std::unique_ptr<GlyphSource> source) : source_(std::move(source)) {}
TextRenderer::~TextRenderer() = default;

TextMetrics TextRenderer::Measure(const FontSpec& font, std::string_view utf8) {
  const FontMetrics f = source_->Metrics(font);
  TextMetrics m;
  m.ascent = f.ascent;
  m.height = f.height;
  for (std::size_t i = 0; i < utf8.size();) m.width += source_->Glyph(font, utf8::Next(utf8, i)).advance;
  return m;
}

void TextRenderer::Draw(DrawTarget& dst, const Rect& clip, int x, int y, const FontSpec& font,
                        std::string_view utf8, Color color, int underline_index) {
  const Size extent = dst.Extent();
  const Rect area = clip.Intersect({0, 0, extent.w, extent.h});
  if (area.Empty()) return;
  const FontMetrics f = source_->Metrics(font);
  const int baseline = y + f.ascent;
  GlyphRun run;
  run.color = color;
  run.clip = area;
  Rect underline;
  int pen = x;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const GlyphInfo& g = source_->Glyph(font, utf8::Next(utf8, i));
    // A glyph without ink is left out of the run but still moves the pen.
    if (g.mask.width > 0 && g.mask.rows > 0) run.glyphs.push_back({&g.mask, pen + g.left, baseline - g.top});
    // The index has to be the first byte of a character: in "éa" the a is at 2, and an index of 1
    // underlines nothing.
    if (underline_index >= 0 && static_cast<std::size_t>(underline_index) == start) {
      underline = Rect{pen, baseline + f.underline_offset, g.advance, 1}.Intersect(area);
    }
    pen += g.advance;
  }
  if (!run.glyphs.empty()) dst.DrawGlyphs(run);
  if (!underline.Empty()) dst.FillRect(underline, color);
}

}  // namespace ui
