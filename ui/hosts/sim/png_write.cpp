// PNG output of a surface, for the simulation's screenshots; only the simulation links libpng.
#include "ui/hosts/sim/png_write.h"

#include <png.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ui::sim {

// Packs the surface's pixels into a buffer of three bytes each, in the order Pixels() gives them,
// and lets libpng's simplified interface write the file in one call.
void WritePng(const std::string& path, const Surface& surface) {
  if (surface.Width() <= 0 || surface.Height() <= 0) {
    throw std::runtime_error("cannot write " + path + ": the surface is empty");
  }
  std::vector<png_byte> rgb;
  // The cast makes the whole product a size_t: 30000 x 30000 x 3 is 2.7 billion, too much for a
  // 32-bit int.
  rgb.reserve(static_cast<std::size_t>(surface.Width()) * surface.Height() * 3);
  for (const Color c : surface.Pixels()) {
    rgb.push_back(static_cast<png_byte>(Red(c)));
    rgb.push_back(static_cast<png_byte>(Green(c)));
    rgb.push_back(static_cast<png_byte>(Blue(c)));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface.Width());
  image.height = static_cast<png_uint_32>(surface.Height());
  image.format = PNG_FORMAT_RGB;
  // The zero stride means rows packed without padding, as the buffer is filled.
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
  const std::string message = image.message;
  png_image_free(&image);
  if (ok == 0) throw std::runtime_error("cannot write " + path + ": " + message);
}

}  // namespace ui::sim
