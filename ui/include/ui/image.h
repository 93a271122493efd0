// 32 x 32, 16-colour images with a transparent ground: decoded from the XPM text that
// core/resources/ holds (compiled into the program), and drawn onto surfaces.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/geometry.h"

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


// The image as 0xAARRGGBB words, row by row: alpha 255 where it is opaque, all 0 where it is
// transparent (for window icons).
std::vector<std::uint32_t> ImageToArgb(const Image& image);

}  // namespace ui
