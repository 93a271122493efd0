// A pixel surface: the memory of pictures, screenshots and the memory drawing target.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "ui/geometry.h"

namespace ui {

struct Image;

// Raster operations of the block copy.
enum class RasterOp { kSrcCopy, kSrcPaint };

// The pixels a w x h block copy from a src_w x src_h source at (sx, sy) to (dx, dy) changes on a
// destination of `dst`: the clipped block, and for OR only the part the source covers (OR with the
// black outside the source changes nothing).
Rect BlitArea(int dx, int dy, int w, int h, Size dst, Size src, int sx, int sy, RasterOp op);

// Pixel memory from calloc, elements made without a value: a new black surface is memory the kernel
// gives as zero pages, resident only where it is drawn on. Only a new allocation is known to be zero,
// so a surface is made black by allocating anew, never by growing into old capacity.
template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const ZeroedAllocator<U>&) const noexcept {
    return true;
  }
};

using PixelVector = std::vector<Color, ZeroedAllocator<Color>>;

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, Color fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Rect Bounds() const { return {0, 0, width_, height_}; }

  Color At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  void Set(int x, int y, Color c) { pixels_[static_cast<std::size_t>(y) * width_ + x] = c; }
  // Reads outside the surface give black, so a copy larger than its source adds nothing under OR.
  Color AtOrBlack(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ ? At(x, y) : 0;
  }
  const Color* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const PixelVector& Pixels() const { return pixels_; }

  // Resizes and fills the whole surface.
  void Reset(int width, int height, Color fill);
  // Fills a rectangle, clipped to the surface.
  void Fill(const Rect& r, Color c);
  // Copies a w x h block from src at (sx, sy) to (dx, dy) with the raster operation, clipped to this
  // surface; source pixels outside src count as black. Returns the rectangle actually changed.
  Rect Blit(int dx, int dy, int w, int h, const Surface& src, int sx, int sy, RasterOp op);

 private:
  int width_ = 0;
  int height_ = 0;
  PixelVector pixels_;
};

// Draws the image with its top-left corner at (x, y): opaque pixels replace, transparent ones leave
// the surface as it is. Clipped to the surface.
void DrawImage(Surface& dst, int x, int y, const Image& image);

}  // namespace ui
