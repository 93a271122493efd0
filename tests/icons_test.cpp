// Checks the build-time icon maker (tools/icons.cpp): the crisp halving rules over a table of
// 2 x 2 blocks, every icon size made from the real saver art (scale, centring, only the art's own
// pixels), and the .ico and PNG encodings read back byte by byte and through libpng.
#include "tools/icons.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/resources.h"

namespace {

constexpr ui::Color kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kRed = 0xFF0000, kMaroon = 0x800000,
                    kGrey = 0x808080;
// Must differ from the colour letters below, as Art and Letters both use it for a pixel that is
// not opaque.
constexpr char kNone = '.';

// An image from rows of letters: w white, y yellow, r red, m maroon, g grey, '.' transparent.
ui::Image Art(const std::vector<std::string>& rows) {
  ui::Image image;
  image.height = static_cast<int>(rows.size());
  // The width comes from the first row alone, so `rows` must not be empty and its rows must be
  // equally long; otherwise the pixel count would not match width * height.
  image.width = static_cast<int>(rows[0].size());
  for (const std::string& row : rows) {
    for (const char c : row) {
      // A letter outside the table falls through to grey without complaint, so a typing slip in a
      // test's rows shows up as 'g'.
      const ui::Color color = c == 'w' ? kWhite : c == 'y' ? kYellow : c == 'r' ? kRed : c == 'm' ? kMaroon : kGrey;
      // A transparent pixel is stored as 0, which is also black; only the entry at the same index
      // in `opaque` tells them apart, so both vectors grow together.
      image.pixels.push_back(c == kNone ? 0 : color);
      image.opaque.push_back(c != kNone);
    }
  }
  return image;
}

// The image as rows of letters again, for readable failure messages.
std::vector<std::string> Letters(const ui::Image& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.height; ++y) {
    std::string row;
    for (int x = 0; x < image.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
      if (!image.opaque[i]) {
        row += kNone;
        continue;
      }
      const ui::Color c = image.pixels[i];
      // Colours without a letter all become '?', so two different images can give equal rows.
      // Tests on the real art therefore compare `pixels` as well.
      row += c == kWhite ? 'w' : c == kYellow ? 'y' : c == kRed ? 'r' : c == kMaroon ? 'm' : c == kGrey ? 'g' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

struct HalveCase {
  const char* rule;
  std::vector<std::string> in;
  std::vector<std::string> out;
};

TEST(IconsTest, HalvingKeepsOnePixelOfEachBlockByItsRules) {
  // Each 2 x 2 block is judged by count first and darkness second: in {"wm", "yy"} yellow wins
  // with two pixels although maroon is darker, while {"wy", "rm"} has four single colours and
  // maroon wins. In the last case a 3 x 3 image gives 2 x 2, and its corner block holds the single
  // pixel g.
  const std::vector<HalveCase> cases = {
      {"a plain block keeps its colour", {"rr", "rr"}, {"r"}},
      {"the majority wins over a darker minority", {"ww", "wm"}, {"w"}},
      {"three transparent pixels beat one opaque", {"r.", ".."}, {"."}},
      {"two opaque pixels beat two transparent ones (thin lines stay)", {".r", ".r"}, {"r"}},
      {"a tie of two colours goes to the darker", {"wy", "wy"}, {"y"}},
      {"a pair beats two single colours", {"wm", "yy"}, {"y"}},
      {"four colours: the darkest", {"wy", "rm"}, {"m"}},
      {"blocks are independent", {"rrww", "rrww", "..mm", "..mm"}, {"rw", ".m"}},
      {"odd sides round up; the edge blocks have fewer pixels", {"rrw", "rrw", "yyg"}, {"rw", "yg"}},
  };
  for (const HalveCase& c : cases) {
    EXPECT_EQ(Letters(icons::HalveCrisp(Art(c.in))), c.out) << c.rule;
  }
}

struct SizeCase {
  int size_px;
  bool halved;  // made from the 2:1 reduction rather than the art itself
  int scale;
  // The transparent margin at the left and top, (size - source side * scale) / 2: for 48 px it is
  // (48 - 32) / 2 = 8, for 22 px from the halved art (22 - 16) / 2 = 3.
  int offset_px;
};

TEST(IconsTest, EverySizeIsTheArtAtAWholeScaleCentredOnTransparency) {
  const ui::Image& art = doodlix::res::SaverIcon();
  // The scales and offsets in the table hold only for art 32 pixels wide, so the test stops here
  // if the art has another width.
  ASSERT_EQ(art.width, 32);
  const ui::Image half = icons::HalveCrisp(art);
  const std::vector<SizeCase> cases = {
      {16, true, 1, 0}, {22, true, 1, 3},  {24, true, 1, 4},   {32, false, 1, 0},
      {48, false, 1, 8}, {64, false, 2, 0}, {128, false, 4, 0}, {256, false, 8, 0},
  };
  for (const SizeCase& c : cases) {
    const ui::Image icon = icons::IconAtSize(art, c.size_px);
    ASSERT_EQ(icon.width, c.size_px);
    ASSERT_EQ(icon.height, c.size_px);
    const ui::Image& source = c.halved ? half : art;
    int wrong = 0;
    for (int y = 0; y < c.size_px; ++y) {
      for (int x = 0; x < c.size_px; ++x) {
        const int sx = x - c.offset_px, sy = y - c.offset_px;
        const bool inside = sx >= 0 && sy >= 0 && sx < source.width * c.scale && sy < source.height * c.scale;
        const std::size_t i = static_cast<std::size_t>(y) * c.size_px + x;
        // Whole division maps a block of scale x scale icon pixels to one source pixel: at scale
        // 4, columns 12 to 15 all read source column 3. Outside the art j is only a placeholder,
        // and `inside` keeps it from being used.
        const std::size_t j = inside ? static_cast<std::size_t>(sy / c.scale) * source.width + sx / c.scale : 0;
        const bool opaque = inside && source.opaque[j];
        // Colour is compared only where the pixel should be opaque; what a transparent pixel
        // stores does not matter here.
        if (icon.opaque[i] != opaque || (opaque && icon.pixels[i] != source.pixels[j])) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels of the " << c.size_px << " px icon not taken from the art at scale " << c.scale;
  }
}

TEST(IconsTest, SizesOutsideTheIconRangeAreRefused) {
  const ui::Image& art = doodlix::res::SaverIcon();
  EXPECT_THROW(icons::IconAtSize(art, 0), std::runtime_error);
  // 256 is the largest size in the table above, so 257 is the first one past it.
  EXPECT_THROW(icons::IconAtSize(art, 257), std::runtime_error);
}

// Little-endian, as .ico files store numbers: bytes 0x20 0x00 give 32. Using at() makes a
// truncated file throw instead of being read past its end.
unsigned U16(const std::vector<std::uint8_t>& b, std::size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return U16(b, at) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

// A PNG decoded through libpng as RGBA, or an empty image when libpng refuses it.
ui::Image ReadPng(const std::uint8_t* data, std::size_t size) {
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&info, data, size) == 0) return {};
  info.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(info));
  if (png_image_finish_read(&info, nullptr, rgba.data(), 0, nullptr) == 0) return {};
  ui::Image out;
  out.width = static_cast<int>(info.width);
  out.height = static_cast<int>(info.height);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    // Only full alpha counts as opaque. A partly transparent pixel becomes transparent here and
    // also fails the check below, since the icons may hold no blended edges.
    out.opaque.push_back(rgba[i + 3] == 0xFF);
    out.pixels.push_back(rgba[i + 3] == 0xFF ? ui::Rgb(rgba[i], rgba[i + 1], rgba[i + 2]) : 0);
    EXPECT_TRUE(rgba[i + 3] == 0 || rgba[i + 3] == 0xFF) << "alpha " << int(rgba[i + 3]);
  }
  return out;
}

// A bitmap entry of an .ico decoded back: colour rows bottom up, the mask's set bits transparent.
ui::Image ReadIcoBitmap(const std::vector<std::uint8_t>& ico, std::size_t at, int side) {
  EXPECT_EQ(U32(ico, at), 40u);
  EXPECT_EQ(U32(ico, at + 4), static_cast<std::uint32_t>(side));
  EXPECT_EQ(U32(ico, at + 8), static_cast<std::uint32_t>(2 * side)) << "height counts colour and mask rows";
  EXPECT_EQ(U16(ico, at + 14), 32u);
  ui::Image out;
  out.width = out.height = side;
  out.pixels.assign(static_cast<std::size_t>(side) * side, 0);
  out.opaque.assign(static_cast<std::size_t>(side) * side, false);
  // The colours follow the 40-byte header at four bytes a pixel, and the mask follows them: for a
  // side of 16 it starts 40 + 1024 bytes after `at`.
  const std::size_t colours = at + 40, mask = colours + static_cast<std::size_t>(side) * side * 4;
  // Mask rows hold one bit per pixel, padded to a multiple of four bytes: a side of 48 needs 6
  // bytes and takes (48 + 31) / 32 * 4 = 8.
  const std::size_t stride = static_cast<std::size_t>((side + 31) / 32 * 4);
  for (int row = 0; row < side; ++row) {
    const int y = side - 1 - row;
    for (int x = 0; x < side; ++x) {
      const std::size_t p = colours + (static_cast<std::size_t>(row) * side + x) * 4;
      // The highest bit of a mask byte is its leftmost pixel: x = 10 is bit 0x20 of the row's
      // second byte. The mask uses the same bottom-up `row` as the colours.
      const bool masked = (ico.at(mask + row * stride + x / 8) & (0x80 >> (x % 8))) != 0;
      const bool opaque = ico.at(p + 3) == 0xFF;
      EXPECT_NE(masked, opaque) << "mask and alpha disagree at " << x << "," << y;
      const std::size_t i = static_cast<std::size_t>(y) * side + x;
      out.opaque[i] = opaque;
      // The bytes of a pixel are stored as blue, green, red, alpha, so they are read in reverse
      // for Rgb.
      out.pixels[i] = opaque ? ui::Rgb(ico.at(p + 2), ico.at(p + 1), ico.at(p)) : 0;
    }
  }
  return out;
}

TEST(IconsTest, IcoHoldsEveryWindowsSizeReadableBack) {
  const ui::Image& art = doodlix::res::SaverIcon();
  std::vector<ui::Image> images;
  for (const int size : icons::kIcoSizesPx) images.push_back(icons::IconAtSize(art, size));
  const std::vector<std::uint8_t> ico = icons::EncodeIco(images);

  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(U16(ico, 0), 0u);
  EXPECT_EQ(U16(ico, 2), 1u) << "type: icon";
  ASSERT_EQ(U16(ico, 4), images.size());
  // Image data starts right after the 6-byte header and one 16-byte directory entry per image:
  // three images would put the first at 6 + 48 = 54.
  std::size_t expected_offset = 6 + 16 * images.size();
  for (std::size_t n = 0; n < images.size(); ++n) {
    const std::size_t entry = 6 + 16 * n;
    const int side = images[n].width;
    SCOPED_TRACE("the " + std::to_string(side) + " px image");
    EXPECT_EQ(ico.at(entry), side == 256 ? 0 : side) << "a side of 256 is written as 0";
    EXPECT_EQ(U16(ico, entry + 6), 32u);
    const std::uint32_t bytes = U32(ico, entry + 8), offset = U32(ico, entry + 12);
    EXPECT_EQ(offset, expected_offset) << "images follow each other";
    // Must hold before the raw pointer reads below, which have no bounds check of their own. The
    // cast widens the sum where size_t is 64 bits, so a huge offset cannot wrap round.
    ASSERT_LE(static_cast<std::size_t>(offset) + bytes, ico.size());
    expected_offset = offset + bytes;
    // The length is tested first, so the comparison of the 8-byte PNG signature stays within this
    // image's data.
    const bool png = bytes >= 8 && std::memcmp(ico.data() + offset, "\x89PNG\r\n\x1a\n", 8) == 0;
    EXPECT_EQ(png, side == 256) << "only the 256 px image is stored as PNG";
    // The decoder is chosen by the signature found, not by the side.
    const ui::Image back = png ? ReadPng(ico.data() + offset, bytes) : ReadIcoBitmap(ico, offset, side);
    EXPECT_EQ(Letters(back), Letters(images[n]));
    EXPECT_EQ(back.pixels, images[n].pixels);
  }
  EXPECT_EQ(expected_offset, ico.size()) << "nothing after the last image";
}

TEST(IconsTest, PngReadsBackAndIsTheSameEveryTime) {
  const ui::Image icon = icons::IconAtSize(doodlix::res::SaverIcon(), 48);
  const std::vector<std::uint8_t> png = icons::EncodePng(icon);
  const ui::Image back = ReadPng(png.data(), png.size());
  EXPECT_EQ(back.width, 48);
  EXPECT_EQ(back.opaque, icon.opaque);
  EXPECT_EQ(back.pixels, icon.pixels);
  // Guards against anything in the encoding that varies between calls, such as a time stamp, which
  // would make builds from the same art differ.
  EXPECT_EQ(icons::EncodePng(icon), png) << "two encodings of one image differ";
}

TEST(IconsTest, TheReadmePicturesAreTheIconsTheBuildMakes) {
  for (const int size : icons::kHicolorSizesPx) {
    const std::string path = DOODLIX_SOURCE_DIR "/docs/images/icon-" + std::to_string(size) + ".png";
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator keep the line from being parsed as a function
    // declaration. A file that cannot be opened gives an empty vector, which the next line
    // catches.
    const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(png.empty()) << "cannot read " << path;
    const ui::Image shown = ReadPng(png.data(), png.size());
    const ui::Image made = icons::IconAtSize(doodlix::res::SaverIcon(), size);
    EXPECT_EQ(Letters(shown), Letters(made)) << path << " is not the " << size << " px icon (copy it from the build's icons/hicolor/)";
    EXPECT_EQ(shown.pixels, made.pixels) << path;
  }
}

TEST(IconsTest, ReadsTheXpmFileAsTheProgramDecodesIt) {
  // The path is joined by literal concatenation, so DOODLIX_SOURCE_DIR must be defined as a quoted
  // string. Both colours and opacity are compared, as a transparent pixel and a black one could
  // store the same colour.
  const ui::Image file = icons::ReadXpmFile(DOODLIX_SOURCE_DIR "/core/resources/saver_icon.xpm");
  EXPECT_EQ(file.pixels, doodlix::res::SaverIcon().pixels);
  EXPECT_EQ(file.opaque, doodlix::res::SaverIcon().opaque);
  EXPECT_THROW(icons::ReadXpmFile(DOODLIX_SOURCE_DIR "/no/such.xpm"), std::runtime_error);
}

}  // namespace
