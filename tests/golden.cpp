// Reading PNGs with libpng and comparing screenshots with their goldens.
#include "tests/golden.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ui/hosts/sim/png_write.h"

#include "ui/layer/paint.h"

namespace doodlix::testing {

// Reads in two steps: the header first, which fills in the width and height, then the pixels,
// decoded into one buffer and copied to the surface point by point.
ui::Surface ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    throw std::runtime_error("cannot read " + path + ": " + image.message);
  }
  // Must be set between the two calls: libpng converts to this format, three bytes a pixel without
  // alpha, and PNG_IMAGE_SIZE works out the buffer's length from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    throw std::runtime_error("cannot decode " + path + ": " + image.message);
  }
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  ui::Surface surface(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Rows follow each other without padding (the row stride passed above is 0), so in an image
      // 10 wide the point (2, 1) starts at byte (1 * 10 + 2) * 3 = 36.
      const png_byte* p = &buffer[(static_cast<std::size_t>(y) * w + x) * 3];
      surface.Set(x, y, ui::Rgb(p[0], p[1], p[2]));
    }
  }
  return surface;
}

std::string CompareWithGolden(const ui::Surface& actual, const std::string& name) {
  const std::string path = std::string(DOODLIX_TEST_DATA) + "/golden/" + name;
  // Any value counts, even "0". This returns before the golden is read, so a new one needs no file
  // beforehand.
  if (std::getenv("DOODLIX_UPDATE_GOLDEN") != nullptr) {
    ui::sim::WritePng(path, actual);
    return {};
  }
  const ui::Surface golden = ReadPng(path);
  // Sizes come first because the loop below reads both surfaces at the golden's coordinates.
  if (golden.Width() != actual.Width() || golden.Height() != actual.Height()) {
    return "size " + std::to_string(actual.Width()) + "x" + std::to_string(actual.Height()) +
           ", golden " + std::to_string(golden.Width()) + "x" + std::to_string(golden.Height());
  }
  int differing = 0, first_x = -1, first_y = -1;
  for (int y = 0; y < golden.Height(); ++y) {
    for (int x = 0; x < golden.Width(); ++x) {
      if (golden.At(x, y) == actual.At(x, y)) continue;
      // The count is still 0 only at the first difference, so this keeps the topmost one, leftmost
      // in its row.
      if (differing++ == 0) first_x = x, first_y = y;
    }
  }
  if (differing == 0) return {};
  const std::string actual_path = "actual-" + name;
  ui::sim::WritePng(actual_path, actual);
  char first[96];
  std::snprintf(first, sizeof first, "first at (%d, %d): 0x%06X, golden 0x%06X", first_x, first_y,
                actual.At(first_x, first_y), golden.At(first_x, first_y));
  return std::to_string(differing) + " pixels differ from " + path + ", " + first + "; actual written to " +
         actual_path;
}

}  // namespace doodlix::testing
