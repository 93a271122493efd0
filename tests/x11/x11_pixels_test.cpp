// The layer's 24-bit colours in the byte layout of each TrueColor format an X server offers:
// 24 and 32 bits in 32-bit pixels, 16 (5-6-5) and 15 (5-5-5) bits in 16-bit pixels, either
// byte order, and a BGR layout; and the padded row sizes.
#include <gtest/gtest.h>

#include <vector>

#include "ui/hosts/x11/x11_pixels.h"

namespace ui::x11 {
namespace {

// Checks how PixelValue, ConvertRow, RowBytes and Supported follow a PixelFormat built from
// channel masks, pixel width and byte order. The conversion table sends one colour per row through
// ConvertRow and compares the raw bytes, so mask placement and byte order are tested together. The
// other tests cover channels wider than 8 bits, row padding and which formats are accepted.
PixelFormat Format(std::uint32_t r, std::uint32_t g, std::uint32_t b, int bpp, bool msb) {
  PixelFormat f;
  f.red_mask = r, f.green_mask = g, f.blue_mask = b, f.bits_per_pixel = bpp, f.msb_first = msb;
  return f;
}

TEST(X11Pixels, ConvertTable) {
  struct Row {
    const char* name;
    PixelFormat format;
    Color colour;
    std::vector<std::uint8_t> bytes;
  };
  const PixelFormat rgb24 = Format(0xFF0000, 0xFF00, 0xFF, 32, false);
  const PixelFormat rgb24_msb = Format(0xFF0000, 0xFF00, 0xFF, 32, true);
  const PixelFormat bgr24 = Format(0xFF, 0xFF00, 0xFF0000, 32, false);
  const PixelFormat rgb565 = Format(0xF800, 0x7E0, 0x1F, 16, false);
  const PixelFormat rgb565_msb = Format(0xF800, 0x7E0, 0x1F, 16, true);
  const PixelFormat rgb555 = Format(0x7C00, 0x3E0, 0x1F, 16, false);
  PixelFormat argb32 = Format(0xFF0000, 0xFF00, 0xFF, 32, false);
  // Bits outside the three colour masks: with them set the fourth byte comes out 0xFF, where rgb24
  // gives 0x00 for the same colour.
  argb32.opaque_bits = 0xFF000000;
  // 16-bit silver by hand: 0xC0 keeps its top 5 bits as 24 and its top 6 as 48, so 24<<11 | 48<<5
  // | 24 = 0xC618, stored low byte first as 18 C6.
  const Row rows[] = {
      {"24 bit: bytes B G R 0", rgb24, Rgb(0x12, 0x34, 0x56), {0x56, 0x34, 0x12, 0x00}},
      {"24 bit, MSB first", rgb24_msb, Rgb(0x12, 0x34, 0x56), {0x00, 0x12, 0x34, 0x56}},
      {"BGR masks", bgr24, Rgb(0x12, 0x34, 0x56), {0x12, 0x34, 0x56, 0x00}},
      {"32-bit visual: alpha opaque", argb32, Rgb(0x12, 0x34, 0x56), {0x56, 0x34, 0x12, 0xFF}},
      {"16 bit white", rgb565, Rgb(255, 255, 255), {0xFF, 0xFF}},
      {"16 bit maroon keeps the top bits", rgb565, Rgb(0x80, 0, 0), {0x00, 0x80}},
      {"16 bit silver", rgb565, Rgb(0xC0, 0xC0, 0xC0), {0x18, 0xC6}},
      {"16 bit, MSB first", rgb565_msb, Rgb(0xC0, 0xC0, 0xC0), {0xC6, 0x18}},
      {"15 bit silver", rgb555, Rgb(0xC0, 0xC0, 0xC0), {0x18, 0x63}},
      {"15 bit pure green", rgb555, Rgb(0, 255, 0), {0xE0, 0x03}},
  };
  for (const Row& row : rows) {
    // Prefilled with 0xAA so that a byte ConvertRow fails to write, such as the unused 0x00 one,
    // shows up as a mismatch.
    std::vector<std::uint8_t> out(row.bytes.size(), 0xAA);
    ConvertRow(row.format, &row.colour, 1, out.data());
    EXPECT_EQ(out, row.bytes) << row.name;
  }
}

TEST(X11Pixels, TenBitChannelsReachFullScale) {
  const PixelFormat f = Format(0x3FF00000, 0xFFC00, 0x3FF, 32, false);
  EXPECT_EQ(PixelValue(f, Rgb(255, 0, 0)), 0x3FF00000u);
  // A plain shift of 0x80 by two would give 0x200; scaling to the full 10-bit range gives 0x202,
  // just as 255 must reach 0x3FF and not 0x3FC.
  EXPECT_EQ(PixelValue(f, Rgb(0, 0, 0x80)), 0x202u);
}

TEST(X11Pixels, RowBytesArePadded) {
  PixelFormat f16 = Format(0xF800, 0x7E0, 0x1F, 16, false);
  EXPECT_EQ(f16.RowBytes(3), 8u) << "3 x 16 bits padded to 32";
  EXPECT_EQ(f16.RowBytes(4), 8u);
  const PixelFormat f32 = Format(0xFF0000, 0xFF00, 0xFF, 32, false);
  // Five 4-byte pixels already end on a 32-bit boundary, so nothing is added.
  EXPECT_EQ(f32.RowBytes(5), 20u);
}

TEST(X11Pixels, SupportedFormats) {
  EXPECT_TRUE(Supported(Format(0xFF0000, 0xFF00, 0xFF, 32, false)));
  EXPECT_TRUE(Supported(Format(0xF800, 0x7E0, 0x1F, 16, false)));
  EXPECT_FALSE(Supported(Format(0xFF0000, 0xFF00, 0xFF, 24, false))) << "packed 24-bit pixels";
  EXPECT_FALSE(Supported(Format(0, 0, 0, 8, false))) << "no masks: not TrueColor";
}

}  // namespace
}  // namespace ui::x11
