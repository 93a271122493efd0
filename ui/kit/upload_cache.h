// What a window system's drawing target uploaded for the layer's bitmaps and glyph masks (X
// pixmaps, GDI bitmaps), found again by their ids. Bounded, so that a run that makes new pictures
// without end cannot fill the server or the system: when full, the least recently used goes, its
// handle given to `release`; at the end the rest go the same way. One policy for every native
// target; docs/performance.md has what it costs against dropping the oldest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>

namespace ui {

template <class Handle>
class UploadCache {
 public:
  UploadCache(std::size_t capacity, std::function<void(Handle)> release)
      : capacity_(capacity), release_(std::move(release)) {}
  ~UploadCache() {
    for (const auto& [id, handle] : recent_) release_(handle);
  }
  UploadCache(const UploadCache&) = delete;
  UploadCache& operator=(const UploadCache&) = delete;

  // The handle uploaded for id, now the most recently used; nullopt when there is none.
  std::optional<Handle> Find(std::uint64_t id) {
    const auto it = index_.find(id);
    if (it == index_.end()) return std::nullopt;
    recent_.splice(recent_.begin(), recent_, it->second);
    return it->second->second;
  }
  // Keeps the handle for id (not yet kept), releasing the least recently used one when full.
  void Add(std::uint64_t id, Handle handle) {
    while (!recent_.empty() && recent_.size() >= capacity_) {
      release_(recent_.back().second);
      index_.erase(recent_.back().first);
      recent_.pop_back();
    }
    recent_.emplace_front(id, handle);
    index_[id] = recent_.begin();
  }
  std::size_t Size() const { return recent_.size(); }

 private:
  std::size_t capacity_;
  std::function<void(Handle)> release_;
  std::list<std::pair<std::uint64_t, Handle>> recent_;  // most recently used first
  std::unordered_map<std::uint64_t, typename std::list<std::pair<std::uint64_t, Handle>>::iterator> index_;
};

}  // namespace ui
