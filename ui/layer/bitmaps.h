// The pictures the layer shows, rendered once: a picture box's inner area (its background with its
// image on it) is a Bitmap with a stable id, so hosts upload it once and setting the same picture
// again costs nothing.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>

#include "ui/layer/draw_target.h"
#include "ui/image.h"

namespace ui {

class BitmapCache {
 public:
  // A w x h area of colour `back` with `image` (if any) drawn at its top-left corner; the same
  // arguments give the same bitmap for the whole run.
  BitmapRef Picture(const Image* image, int w, int h, Color back);
  // A bitmap of these pixels with a new id: what a picture box shows after it was drawn on.
  static BitmapRef Make(Surface pixels);

 private:
  std::map<std::tuple<const Image*, int, int, Color>, BitmapRef> pictures_;
};

}  // namespace ui
