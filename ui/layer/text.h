// Text: lines measured and drawn as runs of glyph masks through a drawing target, without
// anti-aliasing, for the crisp look of the era's dialogs. The glyphs come from a GlyphSource:
// FreeType over a font of a Debian package (text_freetype.cpp), or the glyphs baked from it at
// build time (text_baked.cpp), which the programs for users draw with so that they need neither
// FreeType nor the font; one drawing loop serves both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui/layer/draw_target.h"
#include "ui/font.h"
#include "ui/geometry.h"

namespace ui {

struct TextMetrics {
  int width = 0;     // advance width of the string in pixels
  int ascent = 0;    // baseline offset from the top of the line
  int height = 0;    // line height
};

// A font's line metrics.
struct FontMetrics {
  int ascent = 0;
  int height = 0;
  int underline_offset = 0;  // 0: the row just below the baseline
};

// One glyph: where its ink sits from the pen on the baseline, its advance, and its mask.
struct GlyphInfo {
  int left = 0;     // ink offset from the pen position
  int top = 0;      // ink rows above the baseline
  int advance = 0;
  GlyphMask mask;
};

// Where glyphs come from. A source renders each glyph once and keeps it for the whole run, so the
// masks (and their ids) stay valid and the same.
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  virtual FontMetrics Metrics(const FontSpec& font) = 0;
  virtual const GlyphInfo& Glyph(const FontSpec& font, char32_t code_point) = 0;
};

// A glyph mask id no other mask of the run has, for glyph sources to number their masks with.
std::uint64_t NewGlyphMaskId();

// FreeType with the fonts from `font_dir` (the built-in folder when empty); not in the Windows
// build. Throws std::runtime_error with a clear message when a font file cannot be opened. Which
// source a program draws with is its host's choice (Host::MakeGlyphSource).
std::unique_ptr<GlyphSource> MakeFreeTypeGlyphSource(const std::string& font_dir = {});

class TextRenderer {
 public:
  explicit TextRenderer(std::unique_ptr<GlyphSource> source);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  TextMetrics Measure(const FontSpec& font, std::string_view utf8);
  // Draws one line with the top of its line box at (x, y); underline_index is the byte index of the
  // character to underline (an access key), or -1. Clipped to `clip` and the target.
  void Draw(DrawTarget& dst, const Rect& clip, int x, int y, const FontSpec& font,
            std::string_view utf8, Color color, int underline_index = -1);

 private:
  std::unique_ptr<GlyphSource> source_;
};

}  // namespace ui
