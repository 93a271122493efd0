// Glyphs baked at build time (tools/bake_font.cpp renders them through the FreeType source), for
// the programs that link no FreeType: the desktop and Windows ones. The same strings give the same
// pixels as the FreeType source for every baked character, since both feed the one glyph loop of
// text.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ui/layer/text.h"

namespace ui::baked {

// A code point the font has no glyph for: the bake tool stores the font's "missing glyph" box
// under it, and characters that were not baked are drawn with that box.
inline constexpr char32_t kMissingGlyph = 0x10FFFD;

struct Glyph {
  char32_t code = 0;
  int left = 0;     // ink offset from the pen position
  int top = 0;      // ink rows above the baseline
  int width = 0;
  int rows = 0;
  int advance = 0;
  std::uint32_t ink_bit = 0;  // first of width * rows bits (row by row) in the font's ink
};

struct Font {
  FontSpec style;
  int ascent = 0;
  int height = 0;
  int underline_offset = 0;  // 0: the row just below the baseline
  const Glyph* glyphs = nullptr;  // sorted by code
  std::size_t glyph_count = 0;
  const std::uint8_t* ink = nullptr;  // bit i is byte i / 8, bit 7 - i % 8
};

// The generated table (baked_font_data.cpp in the build folder).
extern const Font kFonts[];
extern const std::size_t kFontCount;

// The baked font to draw `wanted` with: the same one, else the nearest size of the same weight,
// else the nearest size.
const Font& FontFor(const FontSpec& wanted);

// The glyph source over the baked table.
std::unique_ptr<GlyphSource> MakeGlyphSource();

}  // namespace ui::baked
