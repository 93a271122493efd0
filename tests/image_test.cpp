// Checks the XPM decoder and DrawImage: small images decode to exactly the expected pixels and
// mask; a table of malformed images each throws ImageError naming the fault (each array is exactly
// as long as the count passed, so reading past it shows up under AddressSanitizer); drawing keeps
// the surface under transparent pixels and clips at every edge.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/image.h"
#include "ui/layer/surface.h"

namespace ui {
namespace {

Image Decode(const std::vector<const char*>& lines) {
  // A heap copy of exactly the given length, so any read past the end is caught.
  auto copy = std::make_unique<const char*[]>(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) copy[i] = lines[i];
  return DecodeXpm(copy.get(), lines.size());
}

TEST(ImageTest, DecodesPixelsAndMask) {
  struct Case {
    const char* name;
    std::vector<const char*> xpm;
    Color green;  // the third colour as the case writes it
  };
  // The same 3 x 2 image written two ways.
  const std::vector<Case> cases = {
      {"one char per pixel",
       {"3 2 3 1", "  c None", ". c #FF0000", "X c #00ff80", " .X", "X. "}, Rgb(0x00, 0xFF, 0x80)},
      {"blanks around words, none in any case",
       {" 3  2 3 1 ", "  c none", ". c #FF0000", "X\tc\t#00FF80", " .X", "X. "},
       Rgb(0x00, 0xFF, 0x80)},
  };
  const Color kRed = Rgb(0xFF, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image img = Decode(c.xpm);
    ASSERT_EQ(img.width, 3);
    ASSERT_EQ(img.height, 2);
    const std::vector<bool> opaque = {false, true, true, true, true, false};
    const std::vector<Color> pixels = {0, kRed, c.green, c.green, kRed, 0};
    EXPECT_EQ(img.opaque, opaque) << "mask, row-major";
    EXPECT_EQ(img.pixels, pixels) << "pixels, row-major; transparent ones are 0";
  }
}

TEST(ImageTest, MalformedImagesThrowImageError) {
  struct Case {
    const char* name;
    std::vector<const char*> xpm;
    const char* message_part;
  };
  const std::vector<Case> cases = {
      {"header only three numbers", {"2 1 1", ". c #000000", ".."}, "header"},
      {"header word not a number", {"2 x 1 1", ". c #000000", ".."}, "height"},
      {"header negative width", {"-2 1 1 1", ". c #000000", ".."}, "width"},
      {"header zero height", {"2 0 1 1", ". c #000000"}, "height"},
      {"header number with junk", {"2 1 1 1x", ". c #000000", ".."}, "chars per pixel"},
      {"header huge number", {"99999999999 1 1 1", ". c #000000", ".."}, "width"},
      {"two chars per pixel", {"1 1 1 2", ".. c #000000", ".."}, "chars per pixel"},
      {"a hot spot", {"1 1 1 1 0 0", ". c #000000", "."}, "header"},
      {"too few lines for the colours", {"2 2 3 1", ". c #000000", "X c #FFFFFF"}, "only 3 lines"},
      {"missing row", {"2 2 1 1", ". c #000000", ".."}, "only 3 lines"},
      {"lines after the last row", {"2 1 1 1", ". c #000000", "..", ".."}, "after the last row"},
      {"row too short", {"2 2 1 1", ". c #000000", "..", "."}, "row 1"},
      {"row too long", {"2 1 1 1", ". c #000000", "..."}, "expected 2"},
      {"unknown pixel key", {"2 1 1 1", ". c #000000", ".X"}, "\"X\" is not in the colour table"},
      {"colour without any key", {"1 1 1 1", ".", "."}, "no \"c\" colour"},
      {"colour key without value", {"1 1 1 1", ". c", "."}, "no value"},
      {"another colour key", {"1 1 1 1", ". m #000000", "."}, "not the colour key"},
      {"more than the colour", {"1 1 1 1", ". c #000000 s bg", "."}, "follows the colour"},
      {"short colour", {"1 1 1 1", ". c #F00", "."}, "#RRGGBB"},
      {"colour name", {"1 1 1 1", ". c black", "."}, "#RRGGBB"},
      {"colour with bad hex", {"1 1 1 1", ". c #00GG00", "."}, "hex"},
      {"colour with five digits", {"1 1 1 1", ". c #00000", "."}, "#RRGGBB"},
      {"colour line shorter than its key", {"1 1 1 1", "", "."}, "shorter"},
      {"pixel key defined twice", {"1 1 2 1", ". c #000000", ". c #FFFFFF", "."}, "twice"},
      {"null line", {"1 1 1 1", nullptr, "."}, "null"},
      {"no lines", {}, "no lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Decode(c.xpm);
      ADD_FAILURE() << "expected ImageError mentioning \"" << c.message_part << "\", got an image";
    } catch (const ImageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos)
          << "expected the message to mention \"" << c.message_part << "\", got: " << e.what();
    }
  }
}

TEST(ImageTest, DrawImageKeepsTransparentPixelsAndClips) {
  // 2 x 2: opaque white except a transparent bottom-right pixel.
  const Image img = Decode({"2 2 2 1", "w c #FFFFFF", "- c None", "ww", "w-"});
  const Color kBack = 0x123456;
  struct Case {
    const char* name;
    int x, y;
  };
  const std::vector<Case> cases = {
      {"inside", 1, 1}, {"off the left", -1, 1}, {"off the top", 1, -1},
      {"off the right", 3, 1}, {"off the bottom", 1, 2}, {"wholly outside", -5, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s(4, 3, kBack);
    DrawImage(s, c.x, c.y, img);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        const int ix = x - c.x, iy = y - c.y;
        const bool covered = ix >= 0 && iy >= 0 && ix < 2 && iy < 2 && !(ix == 1 && iy == 1);
        EXPECT_EQ(s.At(x, y), covered ? Rgb(255, 255, 255) : kBack) << "at (" << x << "," << y << ")";
      }
  }
}

}  // namespace
}  // namespace ui
