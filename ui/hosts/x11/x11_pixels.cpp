// Colour to pixel-value conversion for TrueColor visuals of any mask layout.
#include "ui/hosts/x11/x11_pixels.h"

#include <bit>

namespace ui::x11 {
namespace {

// The 8-bit channel value placed into `mask`: its top bits when the mask is narrower than 8 bits,
// the value shifted up when wider (a 10-bit channel repeats its top bits to reach full scale).
std::uint32_t Channel(std::uint32_t value8, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int width = std::popcount(mask);
  std::uint32_t v = 0;
  if (width <= 8) {
    v = value8 >> (8 - width);
  } else {
    v = (value8 << (width - 8)) | (value8 >> (16 - width));
  }
  return (v << shift) & mask;
}

}  // namespace

std::size_t PixelFormat::RowBytes(int width) const {
  const std::size_t bits = static_cast<std::size_t>(width) * bits_per_pixel;
  const std::size_t pad = static_cast<std::size_t>(scanline_pad_bits > 0 ? scanline_pad_bits : 8);
  return (bits + pad - 1) / pad * pad / 8;
}

std::uint32_t PixelValue(const PixelFormat& format, Color c) {
  return format.opaque_bits | Channel(static_cast<std::uint32_t>(Red(c)), format.red_mask) |
         Channel(static_cast<std::uint32_t>(Green(c)), format.green_mask) |
         Channel(static_cast<std::uint32_t>(Blue(c)), format.blue_mask);
}

void ConvertRow(const PixelFormat& format, const Color* src, int count, std::uint8_t* dst) {
  const bool plain = format.bits_per_pixel == 32 && format.red_mask == 0xFF0000 &&
                     format.green_mask == 0xFF00 && format.blue_mask == 0xFF && format.opaque_bits == 0;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t v = plain ? (src[i] & 0xFFFFFFu) : PixelValue(format, src[i]);
    if (format.bits_per_pixel == 32) {
      if (format.msb_first) {
        dst[0] = static_cast<std::uint8_t>(v >> 24), dst[1] = static_cast<std::uint8_t>(v >> 16);
        dst[2] = static_cast<std::uint8_t>(v >> 8), dst[3] = static_cast<std::uint8_t>(v);
      } else {
        dst[0] = static_cast<std::uint8_t>(v), dst[1] = static_cast<std::uint8_t>(v >> 8);
        dst[2] = static_cast<std::uint8_t>(v >> 16), dst[3] = static_cast<std::uint8_t>(v >> 24);
      }
      dst += 4;
    } else {
      if (format.msb_first) {
        dst[0] = static_cast<std::uint8_t>(v >> 8), dst[1] = static_cast<std::uint8_t>(v);
      } else {
        dst[0] = static_cast<std::uint8_t>(v), dst[1] = static_cast<std::uint8_t>(v >> 8);
      }
      dst += 2;
    }
  }
}

bool Supported(const PixelFormat& format) {
  return (format.bits_per_pixel == 16 || format.bits_per_pixel == 32) && format.red_mask != 0 &&
         format.green_mask != 0 && format.blue_mask != 0;
}

}  // namespace ui::x11
