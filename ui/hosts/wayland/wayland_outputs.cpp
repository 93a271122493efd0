// The outputs: each one's logical rectangle (xdg-output; the mode's size at the output's scale where
// the compositor has no xdg-output), scale and mode, and the screen the program sees, the union of
// their rectangles in design pixels (wayland_scale.h: the logical ones, but at a fractional scale
// the real size over a whole factor), with its (0, 0) at the union's corner. The primary area is the output at the compositor's
// origin, or else the first one.
#include <wayland-client.h>

#include <algorithm>
#include <climits>

#include "ui/hosts/wayland/wayland_host.h"
#include "ui/hosts/wayland/wayland_protocols.h"

namespace ui::wayland {

void WaylandHost::AddOutput(std::uint32_t name, wl_output* output) {
  auto o = std::make_unique<Output>();
  o->name = name;
  o->output = output;
  static const wl_output_listener kListener = {
      [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
         const char*, const char*, std::int32_t) {
        auto* out = static_cast<Output*>(data);
        if (out->xdg == nullptr) out->logical.x = x, out->logical.y = y;
      },
      [](void* data, wl_output*, std::uint32_t flags, std::int32_t w, std::int32_t h, std::int32_t) {
        if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) static_cast<Output*>(data)->mode = {w, h};
      },
      [](void* data, wl_output*) {
        auto* out = static_cast<Output*>(data);
        out->host->OutputDone(*out);
      },
      [](void* data, wl_output*, std::int32_t factor) { static_cast<Output*>(data)->scale = std::max(1, factor); },
      [](void*, wl_output*, const char*) {},  // name (version 4)
      [](void*, wl_output*, const char*) {},  // description (version 4)
  };
  o->host = this;
  wl_output_add_listener(output, &kListener, o.get());
  outputs_.push_back(std::move(o));
  WatchOutput(*outputs_.back());
}

void WaylandHost::WatchOutput(Output& o) {
  if (output_manager_ == nullptr || o.xdg != nullptr) return;
  o.xdg = zxdg_output_manager_v1_get_xdg_output(output_manager_, o.output);
  static const zxdg_output_v1_listener kListener = {
      [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        auto* out = static_cast<Output*>(data);
        out->logical.x = x;
        out->logical.y = y;
        out->have_xdg = true;
      },
      [](void* data, zxdg_output_v1*, std::int32_t w, std::int32_t h) {
        auto* out = static_cast<Output*>(data);
        out->logical.w = w;
        out->logical.h = h;
        out->have_xdg = true;
      },
      // Before version 3 the xdg-output's own done closes its description.
      [](void* data, zxdg_output_v1* xdg) {
        auto* out = static_cast<Output*>(data);
        if (zxdg_output_v1_get_version(xdg) < 3) out->host->OutputDone(*out);
      },
      [](void*, zxdg_output_v1*, const char*) {},
      [](void*, zxdg_output_v1*, const char*) {},
  };
  zxdg_output_v1_add_listener(o.xdg, &kListener, &o);
}

void WaylandHost::OutputDone(Output& o) {
  // With xdg-output its logical rectangle is the one that counts: a first done without it would
  // put a new output's surface in the wrong place for a moment.
  if (o.xdg != nullptr && !o.have_xdg) return;
  if (!o.have_xdg && o.mode.w > 0) {
    o.logical.w = o.mode.w / o.scale;
    o.logical.h = o.mode.h / o.scale;
  }
  if (o.logical.Empty()) return;
  o.known = true;
  if (open_) ScreenChanged();
}

void WaylandHost::ReadScreen() {
  Rect all;
  const Output* primary = nullptr;
  for (const auto& o : outputs_) {
    if (!o->known) continue;
    o->pixels = PixelsOf(o->logical, o->mode, o->scale, viewporter_ != nullptr);
    all = all.Union(o->pixels.design);
    if (primary == nullptr || (o->logical.x == 0 && o->logical.y == 0 && !(primary->logical.x == 0 && primary->logical.y == 0))) {
      primary = o.get();
    }
  }
  if (primary == nullptr) {
    // No output yet (a headless compositor before its first one): a screen of one pixel, which
    // the first output replaces.
    screen_size_ = {1, 1};
    primary_ = {0, 0, 1, 1};
    origin_x_ = origin_y_ = 0;
    return;
  }
  origin_x_ = all.x;
  origin_y_ = all.y;
  screen_size_ = {all.w, all.h};
  const Rect& p = primary->pixels.design;
  primary_ = {p.x - all.x, p.y - all.y, p.w, p.h};
}

// The screen anew; the program hears of it when its size or primary area changed, and the saver's
// panes follow every change of the outputs at once.
void WaylandHost::ScreenChanged() {
  const Size size_before = screen_size_;
  const Rect primary_before = primary_;
  const int ox = origin_x_, oy = origin_y_;
  ReadScreen();
  for (auto& [id, w] : windows_) {
    if (w.saver && w.visible) ShowPanes(id, w);
  }
  if (!(screen_size_ == size_before) || !(primary_ == primary_before) || ox != origin_x_ || oy != origin_y_) {
    InputEvent ev;
    ev.kind = InputEvent::Kind::kScreenChanged;
    Push(ev);
  }
}

}  // namespace ui::wayland
