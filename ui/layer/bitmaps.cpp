// Rendering pictures once, and numbering every bitmap of the run.
#include "ui/layer/bitmaps.h"

#include <algorithm>

namespace ui {

namespace {
// Renders a picture the first time its image, size and background are asked for, and numbers every
// bitmap from 1 up.
std::uint64_t NewBitmapId() {
  static std::uint64_t last = 0;
  return ++last;
}
}  // namespace

[[gnu::hot]] BitmapRef BitmapCache::Picture(const Image* image, int w, int h, Color back) {
  // The image is keyed by its address, so it must stay alive and unchanged for as long as the
  // cache is used.
  const auto key = std::make_tuple(image, w, h, back);
  if (auto it = pictures_.find(key); it != pictures_.end()) return it->second;
  Surface pixels(std::max(0, w), std::max(0, h), back);
  if (image != nullptr) DrawImage(pixels, 0, 0, *image);
  BitmapRef made = Make(std::move(pixels));
  pictures_.emplace(key, made);
  return made;
}

BitmapRef BitmapCache::Make(Surface pixels) {
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->id = NewBitmapId();
  bitmap->pixels = std::move(pixels);
  return bitmap;
}

}  // namespace ui
