// Checks that the glyphs baked for the Windows build (ui/kit/text_baked.cpp over the table that
// tools/bake_font.cpp generates) draw the very pixels that the FreeType renderer of ui/layer/text.cpp
// draws: sample strings in each baked font, at several positions, clips and underlines, compared
// pixel for pixel and by their metrics; and which baked font an unbaked size falls back to.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ui/layer/surface.h"
#include "ui/layer/surface_target.h"
#include "ui/layer/text.h"
#include "ui/kit/text_baked.h"

namespace ui {
namespace {

// The first differing pixel, or "" when the surfaces are equal.
std::string FirstDifference(const Surface& want, const Surface& got) {
  for (int y = 0; y < want.Height(); ++y) {
    for (int x = 0; x < want.Width(); ++x) {
      if (want.At(x, y) != got.At(x, y)) {
        std::ostringstream s;
        s << "pixel " << x << "," << y << ": FreeType drew " << std::hex << want.At(x, y)
          << ", the baked glyphs " << got.At(x, y);
        return s.str();
      }
    }
  }
  return "";
}

TEST(Win32TextBakedTest, BakedGlyphsDrawWhatFreeTypeDraws) {
  std::string ascii;
  for (char c = 32; c <= 126; ++c) ascii += c;
  struct Sample {
    std::string text;
    int x, y;
    Rect clip;
    int underline;
  };
  const std::vector<Sample> samples = {
      {ascii, 2, 3, {0, 0, 1000, 60}, -1},
      {"Doodlix'N Tavs! v1.34", 1, 1, {0, 0, 1000, 60}, -1},
      {"Copyright \u00A9 the Doodlix'N Tavs! authors", 0, 5, {0, 0, 1000, 60}, -1},
      {"OK", 10, 10, {0, 0, 1000, 60}, 0},                   // access key underlined
      {"E&xit gjpqy", 4, 4, {0, 0, 1000, 60}, 1},
      {"All rights reserved.", -5, -4, {0, 0, 1000, 60}, 4},  // cut by the surface's corner
      {"Doodlix! will be off in 29 seconds", 3, 2, {7, 5, 60, 6}, 0},  // cut by the clip
      {"\xC3(broken \xEE\x84\xA3 unknown", 2, 2, {0, 0, 1000, 60}, 3},  // U+FFFD and a missing glyph
      {"", 2, 2, {0, 0, 1000, 60}, 0},
  };
  TextRenderer freetype(MakeFreeTypeGlyphSource());
  TextRenderer baked(baked::MakeGlyphSource());
  for (std::size_t f = 0; f < baked::kFontCount; ++f) {
    const FontSpec font = baked::kFonts[f].style;
    for (const Sample& s : samples) {
      SCOPED_TRACE("font " + std::to_string(font.pixel_height) + " px, text '" + s.text + "'");
      const TextMetrics want = freetype.Measure(font, s.text);
      const TextMetrics got = baked.Measure(font, s.text);
      EXPECT_EQ(got.width, want.width) << "width";
      EXPECT_EQ(got.ascent, want.ascent) << "ascent";
      EXPECT_EQ(got.height, want.height) << "height";

      // A ground that is not the ink colour, so that drawing too little or too much both show.
      Surface expected(want.width + 20, want.height + 12, Rgb(0, 128, 128));
      Surface actual = expected;
      SurfaceTarget on_expected(expected), on_actual(actual);
      freetype.Draw(on_expected, s.clip, s.x, s.y, font, s.text, Rgb(255, 255, 0), s.underline);
      baked.Draw(on_actual, s.clip, s.x, s.y, font, s.text, Rgb(255, 255, 0), s.underline);
      EXPECT_EQ(FirstDifference(expected, actual), "");
    }
  }
}

TEST(Win32TextBakedTest, EveryFontOfTheProgramIsBaked) {
  // 8.25 pt and 9.75 pt bold, the sizes the program's labels, buttons and titles use.
  for (const FontSpec font : {FontSpec{11, true}, FontSpec{13, true}}) {
    EXPECT_EQ(baked::FontFor(font).style, font) << "no baked font of " << font.pixel_height << " px";
  }
}

TEST(Win32TextBakedTest, AnUnbakedSizeFallsBackToTheNearestBakedOne) {
  struct Case {
    FontSpec asked;
    FontSpec used;
  };
  const std::vector<Case> cases = {
      {{10, true}, {11, true}},
      {{12, true}, {11, true}},  // equally near: the first baked font
      {{14, true}, {13, true}},
      {{40, true}, {13, true}},
      {{13, false}, {13, true}},  // no regular weight baked
  };
  for (const Case& c : cases) {
    const FontSpec used = baked::FontFor(c.asked).style;
    EXPECT_EQ(used, c.used) << "for " << c.asked.pixel_height << " px" << (c.asked.bold ? " bold" : "")
                            << ": expected " << c.used.pixel_height << " px, got " << used.pixel_height;
  }
}

}  // namespace
}  // namespace ui
