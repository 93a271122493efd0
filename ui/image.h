// 32 x 32, 16-colour images with a transparent ground: decoded from the XPM text that
// resources/ holds (compiled into the program), and drawn onto surfaces.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/geometry.h"
#include "ui/surface.h"

namespace ui {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Color> pixels;   // row-major, width * height
  std::vector<bool> opaque;    // false where the image is transparent
};

struct ImageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Decodes an XPM image given as its C string array (the form an XPM file has when compiled as C).
// Accepts colour keys "c" with #RRGGBB or "None". Throws ImageError on malformed data.
Image DecodeXpm(const char* const* xpm, std::size_t line_count);

// Draws the image with its top-left corner at (x, y): opaque pixels replace, transparent ones leave
// the surface as it is. Clipped to the surface.
void DrawImage(Surface& dst, int x, int y, const Image& image);

// The image as 0xAARRGGBB words, row by row: alpha 255 where it is opaque, all 0 where it is
// transparent (for window icons).
std::vector<std::uint32_t> ImageToArgb(const Image& image);

}  // namespace ui
