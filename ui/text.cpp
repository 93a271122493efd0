// Text through FreeType, hinted and rendered one bit per pixel: each pixel is either the text
// colour or left alone, the crisp two-colour look of the era's dialogs, identical on every host.
#include "ui/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "ui/utf8.h"

#ifndef DOODLIX_FONT_DIR
#define DOODLIX_FONT_DIR "/usr/share/fonts/truetype/liberation"
#endif

namespace ui {

namespace {

constexpr const char* kRegularFile = "LiberationSans-Regular.ttf";
constexpr const char* kBoldFile = "LiberationSans-Bold.ttf";
constexpr const char* kFontPackage = "fonts-liberation";
constexpr int kMaxPixelHeight = 512;

struct Glyph {
  int left = 0;     // ink offset from the pen position
  int top = 0;      // ink rows above the baseline
  int width = 0;
  int rows = 0;
  int advance = 0;
  std::vector<std::uint8_t> ink;  // width * rows, 1 where the glyph is drawn
};

// One font at one size: its line metrics and the glyphs drawn so far.
struct SizedFont {
  int ascent = 0;
  int height = 0;
  int underline_offset = 1;  // 0: the row just below the baseline
  std::unordered_map<char32_t, Glyph> glyphs;
};

int PixelHeightOf(const FontSpec& font) { return std::clamp(font.pixel_height, 1, kMaxPixelHeight); }

}  // namespace

struct TextRenderer::Impl {
  FT_Library library = nullptr;
  FT_Face regular = nullptr;
  FT_Face bold = nullptr;
  std::map<std::pair<int, bool>, SizedFont> fonts;

  ~Impl() {
    if (regular != nullptr) FT_Done_Face(regular);
    if (bold != nullptr) FT_Done_Face(bold);
    if (library != nullptr) FT_Done_FreeType(library);
  }

  FT_Face Open(const std::string& dir, const char* file) {
    const std::string path = dir + "/" + file;
    if (!std::filesystem::exists(path)) {
      throw std::runtime_error("font file " + path + " is missing; install the Debian package " +
                               kFontPackage + " (apt-get install " + kFontPackage + ")");
    }
    // Anything else in its place (a FIFO, a device) could hang or feed the font reader forever.
    if (!std::filesystem::is_regular_file(path)) {
      throw std::runtime_error("font file " + path + " is not a regular file; reinstall the Debian package " +
                               kFontPackage);
    }
    FT_Face face = nullptr;
    if (const FT_Error e = FT_New_Face(library, path.c_str(), 0, &face); e != 0) {
      throw std::runtime_error("font file " + path + " cannot be opened (FreeType error " +
                               std::to_string(e) + "); reinstall the Debian package " + kFontPackage);
    }
    return face;
  }

  FT_Face FaceFor(const FontSpec& style, int pixel_height) {
    FT_Face face = style.bold ? bold : regular;
    if (face->size->metrics.y_ppem != pixel_height) {
      if (const FT_Error e = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_height)); e != 0) {
        throw std::runtime_error("the font cannot be set to " + std::to_string(pixel_height) +
                                 " pixels (FreeType error " + std::to_string(e) + ")");
      }
    }
    return face;
  }

  SizedFont& Font(const FontSpec& style) {
    const int px = PixelHeightOf(style);
    auto [it, inserted] = fonts.try_emplace({px, style.bold});
    if (inserted) {
      FT_Face face = FaceFor(style, px);
      const FT_Size_Metrics& m = face->size->metrics;
      SizedFont& f = it->second;
      // Line box as the era's fonts had it: ascent plus descent, no extra leading.
      f.ascent = static_cast<int>((m.ascender + 63) >> 6);
      f.height = f.ascent + static_cast<int>((-m.descender + 63) >> 6);
      const double underline_px =
          -static_cast<double>(FT_MulFix(face->underline_position, m.y_scale)) / 64.0;
      f.underline_offset = std::clamp(static_cast<int>(std::floor(underline_px)), 0,
                                      std::max(0, f.height - f.ascent - 1));
    }
    return it->second;
  }

  const Glyph& GlyphFor(const FontSpec& style, SizedFont& font, char32_t cp) {
    if (auto found = font.glyphs.find(cp); found != font.glyphs.end()) return found->second;
    FT_Face face = FaceFor(style, PixelHeightOf(style));
    Glyph g;
    const FT_Error e = FT_Load_Char(face, cp, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO);
    if (e == 0 && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0) {
      const FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = static_cast<int>(bm.width);
      g.rows = static_cast<int>(bm.rows);
      g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
      g.ink.assign(static_cast<std::size_t>(g.width) * g.rows, 0);
      for (int y = 0; y < g.rows; ++y) {
        // A negative pitch means the rows are stored bottom up; buffer then points at the top row.
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
          const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0
                                                              : row[x] >= 128;
          g.ink[static_cast<std::size_t>(y) * g.width + x] = on ? 1 : 0;
        }
      }
    }
    // A glyph that fails to load draws nothing and takes no room, rather than breaking the line.
    return font.glyphs.emplace(cp, std::move(g)).first->second;
  }
};

TextRenderer::TextRenderer() : TextRenderer(DOODLIX_FONT_DIR) {}

TextRenderer::TextRenderer(const std::string& font_dir) : impl_(std::make_unique<Impl>()) {
  if (const FT_Error e = FT_Init_FreeType(&impl_->library); e != 0) {
    impl_->library = nullptr;
    throw std::runtime_error("FreeType cannot start (error " + std::to_string(e) + ")");
  }
  impl_->regular = impl_->Open(font_dir, kRegularFile);
  impl_->bold = impl_->Open(font_dir, kBoldFile);
}

TextRenderer::~TextRenderer() = default;

TextMetrics TextRenderer::Measure(const FontSpec& font, std::string_view utf8) {
  SizedFont& f = impl_->Font(font);
  TextMetrics m;
  m.ascent = f.ascent;
  m.height = f.height;
  for (std::size_t i = 0; i < utf8.size();) m.width += impl_->GlyphFor(font, f, utf8::Next(utf8, i)).advance;
  return m;
}

void TextRenderer::Draw(Surface& dst, const Rect& clip, int x, int y, const FontSpec& font,
                        std::string_view utf8, Color color, int underline_index) {
  const Rect area = clip.Intersect(dst.Bounds());
  if (area.Empty()) return;
  SizedFont& f = impl_->Font(font);
  const int baseline = y + f.ascent;
  int pen = x;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const Glyph& g = impl_->GlyphFor(font, f, utf8::Next(utf8, i));
    const int gx = pen + g.left, gy = baseline - g.top;
    const Rect ink = Rect{gx, gy, g.width, g.rows}.Intersect(area);
    for (int py = ink.y; py < ink.y + ink.h; ++py) {
      const std::uint8_t* row = g.ink.data() + static_cast<std::size_t>(py - gy) * g.width;
      for (int px = ink.x; px < ink.x + ink.w; ++px) {
        if (row[px - gx] != 0) dst.Set(px, py, color);
      }
    }
    if (underline_index >= 0 && static_cast<std::size_t>(underline_index) == start) {
      dst.Fill(Rect{pen, baseline + f.underline_offset, g.advance, 1}.Intersect(area), color);
    }
    pen += g.advance;
  }
}

}  // namespace ui
