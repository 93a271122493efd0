// Glyphs through FreeType, hinted and rendered one bit per pixel: each pixel is either the text
// colour or left alone, the crisp two-colour look of the era's dialogs, identical on every host.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>

#include "ui/layer/text.h"

#ifndef DOODLIX_FONT_DIR
#define DOODLIX_FONT_DIR "/usr/share/fonts/truetype/liberation"
#endif

namespace ui {

namespace {

constexpr const char* kRegularFile = "LiberationSans-Regular.ttf";
constexpr const char* kBoldFile = "LiberationSans-Bold.ttf";
constexpr const char* kFontPackage = "fonts-liberation";
constexpr int kMaxPixelHeight = 512;

// One font at one size: its line metrics and the glyphs drawn so far.
struct SizedFont {
  FontMetrics metrics;
  std::unordered_map<char32_t, GlyphInfo> glyphs;
};

int PixelHeightOf(const FontSpec& font) { return std::clamp(font.pixel_height, 1, kMaxPixelHeight); }

class FreeTypeSource final : public GlyphSource {
 public:
  explicit FreeTypeSource(const std::string& dir) {
    FT_Library library = nullptr;
    if (const FT_Error e = FT_Init_FreeType(&library); e != 0) {
      throw std::runtime_error("FreeType cannot start (error " + std::to_string(e) + ")");
    }
    library_.reset(library);
    regular_.reset(Open(dir, kRegularFile));
    bold_.reset(Open(dir, kBoldFile));
  }

  FontMetrics Metrics(const FontSpec& font) override { return Font(font).metrics; }

  const GlyphInfo& Glyph(const FontSpec& style, char32_t cp) override {
    SizedFont& font = Font(style);
    if (auto found = font.glyphs.find(cp); found != font.glyphs.end()) return found->second;
    FT_Face face = FaceFor(style, PixelHeightOf(style));
    GlyphInfo g;
    const FT_Error e = FT_Load_Char(face, cp, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO);
    if (e == 0 && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0) {
      const FT_GlyphSlot slot = face->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.mask.width = static_cast<int>(bm.width);
      g.mask.rows = static_cast<int>(bm.rows);
      g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
      g.mask.ink.assign(static_cast<std::size_t>(g.mask.width) * g.mask.rows, 0);
      for (int y = 0; y < g.mask.rows; ++y) {
        // A negative pitch means the rows are stored bottom up; buffer then points at the top row.
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.mask.width; ++x) {
          const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0
                                                              : row[x] >= 128;
          g.mask.ink[static_cast<std::size_t>(y) * g.mask.width + x] = on ? 1 : 0;
        }
      }
    }
    // A glyph that fails to load draws nothing and takes no room, rather than breaking the line.
    g.mask.id = NewGlyphMaskId();
    return font.glyphs.emplace(cp, std::move(g)).first->second;
  }

 private:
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
    if (const FT_Error e = FT_New_Face(library_.get(), path.c_str(), 0, &face); e != 0) {
      throw std::runtime_error("font file " + path + " cannot be opened (FreeType error " +
                               std::to_string(e) + "); reinstall the Debian package " + kFontPackage);
    }
    return face;
  }

  FT_Face FaceFor(const FontSpec& style, int pixel_height) {
    FT_Face face = style.bold ? bold_.get() : regular_.get();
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
    auto [it, inserted] = fonts_.try_emplace({px, style.bold});
    if (inserted) {
      FT_Face face = FaceFor(style, px);
      const FT_Size_Metrics& m = face->size->metrics;
      FontMetrics& f = it->second.metrics;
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

  struct FaceDone {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
  };
  struct LibraryDone {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
  };
  // Declared so that the faces go before the library, also when the constructor throws.
  std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDone> library_;
  std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDone> regular_;
  std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDone> bold_;
  std::map<std::pair<int, bool>, SizedFont> fonts_;
};

}  // namespace

std::unique_ptr<GlyphSource> MakeFreeTypeGlyphSource(const std::string& font_dir) {
  return std::make_unique<FreeTypeSource>(font_dir.empty() ? DOODLIX_FONT_DIR : font_dir);
}

}  // namespace ui
