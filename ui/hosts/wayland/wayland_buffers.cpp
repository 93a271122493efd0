// Shared-memory buffers: a sealed memfd the compositor maps, mapped here too, one wl_buffer over
// it; the release listener marks it free again.
#include "ui/hosts/wayland/wayland_buffers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace ui::wayland {

void CopyScaled(const Surface& src, const Rect& region, int origin_x, int origin_y, std::uint32_t* dst,
                int stride_px, int scale) {
  // Clipping moves the start of the copy but not the origin, so the pixels that remain still land
  // in their own place. dst is not checked: the caller must make it large enough.
  const Rect r = region.Intersect(src.Bounds());
  for (int y = r.y; y < r.y + r.h; ++y) {
    const Color* from = src.Row(y) + r.x;
    // With scale 2, origin_x 8 and r.x 10, the row starts at buffer column (10 - 8) * 2 = 4.
    std::uint32_t* row = dst + static_cast<std::ptrdiff_t>((y - origin_y) * scale) * stride_px +
                         static_cast<std::ptrdiff_t>(r.x - origin_x) * scale;
    if (scale == 1) {
      std::memcpy(row, from, static_cast<std::size_t>(r.w) * sizeof(std::uint32_t));
      continue;
    }
    for (int x = 0; x < r.w; ++x) std::fill_n(row + static_cast<std::ptrdiff_t>(x) * scale, scale, from[x]);
    // The first buffer row is already widened, so the other scale - 1 rows are plain copies of it.
    for (int k = 1; k < scale; ++k) {
      std::memcpy(row + static_cast<std::ptrdiff_t>(k) * stride_px, row,
                  static_cast<std::size_t>(r.w) * scale * sizeof(std::uint32_t));
    }
  }
}

std::unique_ptr<ShmBuffer> ShmBuffer::Make(wl_shm* shm, int width, int height) {
  if (shm == nullptr || width <= 0 || height <= 0) return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  const int fd = memfd_create("doodlix-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return nullptr;
  }
  // The compositor may rely on the size staying as it is.
  fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
  // MAP_SHARED makes what is drawn here visible through the compositor's own mapping of the same
  // memfd.
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
  std::unique_ptr<ShmBuffer> b(new ShmBuffer);
  b->buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  // The wl_buffer keeps the pool's memory alive on the compositor's side, and libwayland
  // duplicated the descriptor when it queued the request, so both can go now.
  wl_shm_pool_destroy(pool);
  close(fd);
  b->pixels_ = static_cast<std::uint32_t*>(data);
  b->bytes_ = bytes;
  b->width_ = width;
  return b;
}

ShmBuffer::~ShmBuffer() {
  if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
  if (pixels_ != nullptr) munmap(pixels_, bytes_);
}

void BufferSet::Reset(Size size, int scale, Size pixels) {
  buffers_.clear();
  size_ = size;
  scale_ = std::max(1, scale);
  // A size of 100 x 50 at scale 2 with no pixels given makes buffers of 200 x 100.
  pixels_ = {std::max(pixels.w, size.w * scale_), std::max(pixels.h, size.h * scale_)};
}

void BufferSet::Damage(const Rect& r) {
  for (auto& b : buffers_) b->stale = b->stale.Union(r);
}

ShmBuffer* BufferSet::Acquire(wl_shm* shm, std::function<void()> released) {
  // Replaced on every call, even one that returns null, so a release runs the latest caller's
  // callback.
  released_ = std::move(released);
  for (auto& b : buffers_) {
    // busy is not set here: the caller sets it on attaching, or the next call hands out the same
    // buffer again.
    if (!b->busy) return b.get();
  }
  if (buffers_.size() >= 2) return nullptr;
  auto b = ShmBuffer::Make(shm, pixels_.w, pixels_.h);
  if (!b) return nullptr;
  // Nothing is drawn in a new buffer yet, so the whole area is stale, counted in design pixels.
  b->stale = {0, 0, size_.w, size_.h};
  static const wl_buffer_listener kListener = {
      [](void* data, wl_buffer*) {
        auto* buffer = static_cast<ShmBuffer*>(data);
        buffer->busy = false;
        if (buffer->owner_ != nullptr && buffer->owner_->released_) buffer->owner_->released_();
      },
  };
  b->owner_ = this;
  // The listener keeps a raw pointer, which stays valid when the vector grows because only the
  // unique_ptr moves.
  wl_buffer_add_listener(b->buffer_, &kListener, b.get());
  buffers_.push_back(std::move(b));
  return buffers_.back().get();
}

}  // namespace ui::wayland
