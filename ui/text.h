// Text drawn through FreeType from a font of a Debian package, without anti-aliasing, so that it
// has the crisp look of the era's dialogs on both hosts.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/geometry.h"
#include "ui/surface.h"

namespace ui {

struct FontSpec {
  int pixel_height = 11;  // em size in pixels (8.25 pt at 96 dpi is 11, 9.75 pt is 13)
  bool bold = true;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

struct TextMetrics {
  int width = 0;     // advance width of the string in pixels
  int ascent = 0;    // baseline offset from the top of the line
  int height = 0;    // line height
};

class TextRenderer {
 public:
  // Opens the fonts; throws std::runtime_error with a clear message when a font file is missing.
  TextRenderer();
  // The same with the font files taken from `font_dir` instead of the built-in folder.
  explicit TextRenderer(const std::string& font_dir);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  TextMetrics Measure(const FontSpec& font, std::string_view utf8);
  // Draws one line with the top of its line box at (x, y); underline_index is the byte index of the
  // character to underline (an access key), or -1. Clipped to `clip` and the surface.
  void Draw(Surface& dst, const Rect& clip, int x, int y, const FontSpec& font, std::string_view utf8,
            Color color, int underline_index = -1);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui
