// The pixels a Wayland surface shows: wl_shm buffers in shared memory, at most two per surface, each
// knowing which part of it is out of date. A buffer the compositor still holds is never written:
// the next frame goes into the other one, or waits until one is released.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/geometry.h"
#include "ui/layer/surface.h"

struct wl_buffer;
struct wl_shm;

namespace ui::wayland {

// Copies `region` of src (design pixels) into an XRGB8888 image whose rows are stride_px pixels
// apart, each design pixel as scale x scale buffer pixels, with region's corner going to
// (region.x - origin_x, region.y - origin_y) design pixels of the image. Pure, tested as a table.
void CopyScaled(const Surface& src, const Rect& region, int origin_x, int origin_y, std::uint32_t* dst,
                int stride_px, int scale);

class BufferSet;

class ShmBuffer {
 public:
  // A buffer of width x height pixels in a memfd; null when the memory cannot be had.
  static std::unique_ptr<ShmBuffer> Make(wl_shm* shm, int width, int height);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* buffer() const { return buffer_; }
  std::uint32_t* pixels() const { return pixels_; }
  int width() const { return width_; }
  bool busy = false;  // attached and not yet released by the compositor
  Rect stale;         // design pixels (relative to the surface's area) not yet written here
  Rect painted;       // outside it every pixel is black (a new buffer is zero pages, all black)

 private:
  friend class BufferSet;
  ShmBuffer() = default;
  BufferSet* owner_ = nullptr;
  wl_buffer* buffer_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  std::size_t bytes_ = 0;
  int width_ = 0;
};

// Lives where it was made (the buffers point back at it).
class BufferSet {
 public:
  BufferSet() = default;
  BufferSet(const BufferSet&) = delete;
  BufferSet& operator=(const BufferSet&) = delete;

  // Drops the buffers: the next ones are size design pixels at scale, in buffers of `pixels`
  // (at least that; by default just that) whose pixels beyond stay black.
  void Reset(Size size, int scale, Size pixels = {});
  // Marks r (design pixels of the surface) out of date in every buffer.
  void Damage(const Rect& r);
  // A buffer the compositor does not hold (made when fewer than two exist); null when both are
  // held or no memory is left. released runs whenever the compositor gives one back.
  ShmBuffer* Acquire(wl_shm* shm, std::function<void()> released);
  Size size() const { return size_; }
  int scale() const { return scale_; }
  Size pixels() const { return pixels_; }

 private:
  friend class ShmBuffer;
  std::vector<std::unique_ptr<ShmBuffer>> buffers_;
  std::function<void()> released_;
  Size size_;
  int scale_ = 1;
  Size pixels_;
};

}  // namespace ui::wayland
