// Pixel surfaces: filling and the block copy that windows, picture boxes and BitBlt use.
// Every operation works row by row over just the affected rectangle, so a small block onto a
// screen-sized surface costs only the block.
#include "ui/layer/surface.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ui {

namespace {

void CheckSize(int width, int height) {
  if (width < 0 || height < 0) {
    throw std::invalid_argument("surface size " + std::to_string(width) + " x " +
                                std::to_string(height) + " is negative");
  }
}

}  // namespace

Surface::Surface(int width, int height, Color fill) { Reset(width, height, fill); }

void Surface::Reset(int width, int height, Color fill) {
  CheckSize(width, height);
  width_ = width;
  height_ = height;
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (fill == 0) {
    PixelVector zero;
    zero.resize(count);
    pixels_.swap(zero);
  } else {
    pixels_.assign(count, fill);
  }
}

void Surface::Fill(const Rect& r, Color c) {
  const Rect area = r.Intersect(Bounds());
  for (int y = area.y; y < area.y + area.h; ++y) {
    Color* row = pixels_.data() + static_cast<std::size_t>(y) * width_ + area.x;
    std::fill(row, row + area.w, c);
  }
}

[[gnu::hot]] Rect BlitArea(int dx, int dy, int w, int h, Size dst, Size src, int sx, int sy, RasterOp op) {
  const Rect changed_area = Rect{dx, dy, w, h}.Intersect({0, 0, dst.w, dst.h});
  if (op == RasterOp::kSrcCopy) return changed_area;
  return Rect{dx - sx, dy - sy, src.w, src.h}.Intersect(changed_area);
}

Rect Surface::Blit(int dx, int dy, int w, int h, const Surface& src, int sx, int sy, RasterOp op) {
  const Rect changed_area = Rect{dx, dy, w, h}.Intersect(Bounds());
  if (changed_area.Empty()) return {};

  // Where the source surface lands in destination coordinates; outside it the source is black.
  const Rect src_in_dst = Rect{dx - sx, dy - sy, src.width_, src.height_}.Intersect(changed_area);

  const Rect result = BlitArea(dx, dy, w, h, {width_, height_}, {src.width_, src.height_}, sx, sy, op);
  if (result.Empty()) return {};

  // A copy within one surface may overlap; read from a snapshot of the block in that case.
  const Surface* from = &src;
  int from_dx = dx - sx, from_dy = dy - sy;  // destination position of the source's (0, 0)
  Surface snapshot;
  if (&src == this && !src_in_dst.Empty()) {
    snapshot.Reset(src_in_dst.w, src_in_dst.h, 0);
    for (int y = 0; y < src_in_dst.h; ++y) {
      const Color* s = Row(src_in_dst.y - from_dy + y) + (src_in_dst.x - from_dx);
      std::copy(s, s + src_in_dst.w, snapshot.pixels_.data() + static_cast<std::size_t>(y) * src_in_dst.w);
    }
    from = &snapshot;
    from_dx = src_in_dst.x;
    from_dy = src_in_dst.y;
  }

  for (int y = result.y; y < result.y + result.h; ++y) {
    Color* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
    const bool row_in_src = y >= src_in_dst.y && y < src_in_dst.y + src_in_dst.h;
    if (!row_in_src) {
      // Only a copy reaches here (a paint's result lies inside the source): black.
      std::fill(row + result.x, row + result.x + result.w, Color{0});
      continue;
    }
    const int in0 = src_in_dst.x, in1 = src_in_dst.x + src_in_dst.w;
    const Color* s = from->Row(y - from_dy) + (in0 - from_dx);  // source pixel under x = in0
    Color* d = row + in0;
    if (op == RasterOp::kSrcCopy) {
      std::fill(row + result.x, d, Color{0});
      std::copy(s, s + (in1 - in0), d);
      std::fill(row + in1, row + result.x + result.w, Color{0});
    } else {
      for (int i = 0; i < in1 - in0; ++i) d[i] |= s[i];
    }
  }
  return result;
}

}  // namespace ui
