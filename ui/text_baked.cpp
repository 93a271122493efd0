// The text renderer over the glyph table baked at build time: the Windows build's ui/text.h, which
// has no FreeType. Drawing follows text.cpp step for step (pen, baseline, ink, underline), so the
// pixels are the same. Built with DOODLIX_TEXT_BAKED_ONLY it provides only ui::baked, so that a
// test can link it beside the FreeType renderer and compare the two.
#include "ui/text_baked.h"

#include <algorithm>
#include <cstdlib>

#include "ui/utf8.h"

namespace ui::baked {
namespace {

const Glyph& GlyphFor(const Font& font, char32_t cp) {
  const Glyph* end = font.glyphs + font.glyph_count;
  const auto find = [&](char32_t code) {
    const Glyph* g = std::lower_bound(font.glyphs, end, code,
                                      [](const Glyph& a, char32_t c) { return a.code < c; });
    return g != end && g->code == code ? g : nullptr;
  };
  if (const Glyph* g = find(cp)) return *g;
  if (const Glyph* missing = find(kMissingGlyph)) return *missing;
  static const Glyph kNothing{};
  return kNothing;
}

bool InkAt(const Font& font, const Glyph& g, int gx, int gy) {
  const std::uint32_t bit = g.ink_bit + static_cast<std::uint32_t>(gy * g.width + gx);
  return ((font.ink[bit >> 3] >> (7 - (bit & 7))) & 1) != 0;
}

}  // namespace

const Font& FontFor(const FontSpec& wanted) {
  const Font* best = &kFonts[0];
  const auto distance = [&](const Font& f) {
    return std::abs(f.style.pixel_height - wanted.pixel_height) + (f.style.bold == wanted.bold ? 0 : 1000);
  };
  for (std::size_t i = 1; i < kFontCount; ++i) {
    if (distance(kFonts[i]) < distance(*best)) best = &kFonts[i];
  }
  return *best;
}

TextMetrics Measure(const FontSpec& wanted, std::string_view utf8) {
  const Font& f = FontFor(wanted);
  TextMetrics m;
  m.ascent = f.ascent;
  m.height = f.height;
  for (std::size_t i = 0; i < utf8.size();) m.width += GlyphFor(f, utf8::Next(utf8, i)).advance;
  return m;
}

void Draw(Surface& dst, const Rect& clip, int x, int y, const FontSpec& wanted, std::string_view utf8,
          Color color, int underline_index) {
  const Rect area = clip.Intersect(dst.Bounds());
  if (area.Empty()) return;
  const Font& f = FontFor(wanted);
  const int baseline = y + f.ascent;
  int pen = x;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const Glyph& g = GlyphFor(f, utf8::Next(utf8, i));
    const int gx = pen + g.left, gy = baseline - g.top;
    const Rect ink = Rect{gx, gy, g.width, g.rows}.Intersect(area);
    for (int py = ink.y; py < ink.y + ink.h; ++py) {
      for (int px = ink.x; px < ink.x + ink.w; ++px) {
        if (InkAt(f, g, px - gx, py - gy)) dst.Set(px, py, color);
      }
    }
    if (underline_index >= 0 && static_cast<std::size_t>(underline_index) == start) {
      dst.Fill(Rect{pen, baseline + f.underline_offset, g.advance, 1}.Intersect(area), color);
    }
    pen += g.advance;
  }
}

}  // namespace ui::baked

#ifndef DOODLIX_TEXT_BAKED_ONLY
namespace ui {

// Nothing to open: the glyphs are part of the program.
struct TextRenderer::Impl {};

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {}
TextRenderer::TextRenderer(const std::string& /*font_dir*/) : TextRenderer() {}
TextRenderer::~TextRenderer() = default;

TextMetrics TextRenderer::Measure(const FontSpec& font, std::string_view utf8) {
  return baked::Measure(font, utf8);
}

void TextRenderer::Draw(Surface& dst, const Rect& clip, int x, int y, const FontSpec& font,
                        std::string_view utf8, Color color, int underline_index) {
  baked::Draw(dst, clip, x, y, font, utf8, color, underline_index);
}

}  // namespace ui
#endif
