// The glyph source over the table baked at build time: the text of the desktop and Windows
// programs, which open no font file and link no FreeType.
#include "ui/kit/text_baked.h"

#include <algorithm>
#include <cstdlib>
#include <map>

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

// The masks are unpacked from the table's bits on first use and kept, one per baked glyph.
class BakedSource final : public GlyphSource {
 public:
  FontMetrics Metrics(const FontSpec& wanted) override {
    const Font& f = FontFor(wanted);
    return {f.ascent, f.height, f.underline_offset};
  }

  const GlyphInfo& Glyph(const FontSpec& wanted, char32_t cp) override {
    const Font& f = FontFor(wanted);
    const baked::Glyph& g = GlyphFor(f, cp);
    auto [it, inserted] = glyphs_.try_emplace(&g);
    GlyphInfo& info = it->second;
    if (inserted) {
      info.left = g.left;
      info.top = g.top;
      info.advance = g.advance;
      info.mask.id = NewGlyphMaskId();
      info.mask.width = g.width;
      info.mask.rows = g.rows;
      info.mask.ink.resize(static_cast<std::size_t>(g.width) * g.rows);
      for (std::size_t i = 0; i < info.mask.ink.size(); ++i) {
        const std::uint32_t bit = g.ink_bit + static_cast<std::uint32_t>(i);
        info.mask.ink[i] = (f.ink[bit >> 3] >> (7 - (bit & 7))) & 1;
      }
    }
    return info;
  }

 private:
  std::map<const baked::Glyph*, GlyphInfo> glyphs_;
};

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

std::unique_ptr<GlyphSource> MakeGlyphSource() { return std::make_unique<BakedSource>(); }

}  // namespace ui::baked
