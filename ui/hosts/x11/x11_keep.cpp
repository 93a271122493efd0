// Keeping the saver's window as the program put it: mapped, at its place and size, a child of the
// root, and on top. Another client may unmap, move, resize, reparent or cover it (the window is
// override-redirect, so no window manager stands in between); each is undone the moment its
// event comes. Raising is one request without a reply, answered at once to each window that comes
// above, at most once every kRaiseEveryMs (5 ms): a window that raises itself every 10 ms is
// covered again each time within a millisecond or two, and one that raises itself in a tight loop
// costs the saver at most two hundred small requests a second. The same watch keeps a topmost
// window (the about window) above the others where no window manager does.
#include <algorithm>

#include "ui/hosts/x11/x11_host.h"

namespace ui::x11 {
namespace {

constexpr std::int64_t kRaiseEveryMs = 5;

}  // namespace

// Another top-level window was mapped or restacked (seen on the root). While the saver is up it
// is raised unless it gives way to a locker; otherwise a topmost window is, since on a server
// without a window manager nobody else keeps it above (with one, the raise changes nothing).
void X11Host::KeepOnTop(xcb_window_t other, bool override_redirect, const Rect& seen) {
  if (FindByXid(other) != nullptr || other == helper_) return;
  if (ModalShown() && WatchLocker(other, override_redirect, seen)) return;
  RaiseOnTopAgain();
}

void X11Host::RaiseOnTopAgain() {
  const bool modal_shown = ModalShown();
  const bool any_topmost = std::any_of(windows_.begin(), windows_.end(),
                                       [](const auto& entry) { return entry.second.topmost && entry.second.visible; });
  if ((!modal_shown && !any_topmost) || (modal_shown && yielded_to_ != XCB_NONE)) return;
  const std::int64_t now = NowMs();
  if (now < next_raise_ms_) {
    raise_due_ms_ = next_raise_ms_;
    return;
  }
  raise_due_ms_ = 0;
  next_raise_ms_ = now + kRaiseEveryMs;
  if (modal_shown) {
    if (const Window* m = Find(modal_); m != nullptr) Raise(m->xid);
    return;
  }
  for (const auto& [id, w] : windows_) {
    if (w.topmost && w.visible) Raise(w.xid);
  }
}

// The saver's own window (override-redirect, not framed) unmapped by somebody else: mapped again,
// raised, and its grabs (which the unmap broke) taken again.
void X11Host::KeepMapped(Window& w) {
  if (!w.own || w.managed || !w.visible) return;
  xcb_map_window(conn_, w.xid);
  Raise(w.xid);
  if (Find(modal_) == &w) {
    grabbed_ = false;
    TakeInput();
  }
}

// Moved or resized by somebody else: back to the program's rectangle.
void X11Host::KeepPlaced(Window& w, const xcb_configure_notify_event_t& e) {
  if (!w.own || w.managed) return;
  const Rect& r = w.layout.outer;
  if (e.x == r.x && e.y == r.y && e.width == w.width && e.height == w.height && e.border_width == 0) return;
  const std::uint32_t values[] = {static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y),
                                  static_cast<std::uint32_t>(w.width), static_cast<std::uint32_t>(w.height), 0};
  xcb_configure_window(conn_, w.xid,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_BORDER_WIDTH,
                       values);
}

// Put into another window by somebody else: back onto the root, where it covers the screen.
void X11Host::KeepOnRoot(Window& w, xcb_window_t parent) {
  if (!w.own || w.managed || parent == screen_->root) return;
  xcb_reparent_window(conn_, w.xid, screen_->root, static_cast<std::int16_t>(w.layout.outer.x),
                      static_cast<std::int16_t>(w.layout.outer.y));
  if (w.visible) KeepMapped(w);
}

}  // namespace ui::x11
