// The layer's 0x00RRGGBB pixels in the byte layout of an X server's TrueColor visual: the masks
// and pixel size the server announced, in its image byte order. Pure arithmetic, so that every
// depth (24, 32, 16, 15) is checked by a table of cases without a server.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/geometry.h"

namespace ui::x11 {

struct PixelFormat {
  std::uint32_t red_mask = 0xFF0000;
  std::uint32_t green_mask = 0x00FF00;
  std::uint32_t blue_mask = 0x0000FF;
  int bits_per_pixel = 32;  // of the server's ZPixmap format for the visual's depth: 16 or 32
  bool msb_first = false;   // the server's image byte order
  int scanline_pad_bits = 32;
  // Bits of the depth outside the colour masks (a 32-bit visual's alpha), set in every pixel so
  // that a compositor shows it opaque.
  std::uint32_t opaque_bits = 0;

  int BytesPerPixel() const { return bits_per_pixel / 8; }
  // Bytes of one image row of `width` pixels, padded as the server wants.
  std::size_t RowBytes(int width) const;
};

// The server's pixel value for a 24-bit colour: each channel's top bits into its mask.
std::uint32_t PixelValue(const PixelFormat& format, Color c);

// Writes `count` pixels as one image row in the server's layout.
void ConvertRow(const PixelFormat& format, const Color* src, int count, std::uint8_t* dst);

// Whether the format can be written at all: 16- or 32-bit pixels with three non-empty masks.
bool Supported(const PixelFormat& format);

}  // namespace ui::x11
