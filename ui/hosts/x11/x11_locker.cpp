// Giving way to a screen locker, and only to one that shows. A locker (i3lock, slock, another
// saver) maps a full-screen override-redirect window and then grabs the keyboard and the pointer;
// fighting it for them and for the top would leave neither working. So when such a window comes
// up the saver lets go of its grabs for a moment (kLockerGraceMs, the focus staying on the
// saver's window): a client that grabs the keyboard then is the locker, and the saver leaves it
// the top and the input for as long as its window is a locker that shows: an InputOutput window
// (an InputOnly one shows nothing), viewable, covering every monitor, above the saver. The moment
// it stops being one (unmapped, destroyed, lowered below the saver, moved or shrunk off a monitor)
// the saver takes the grabs back, and goes on trying while the other client still holds them: a
// grab that outlives its window is no locker. A window that did not take the keyboard in its
// moment is remembered as none, so that raising itself again and again wins it nothing.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ui/hosts/x11/x11_host.h"
#include "ui/hosts/x11/x11_reply.h"

namespace ui::x11 {
namespace {

constexpr std::int64_t kLockerGraceMs = 250;
constexpr std::size_t kRememberedNonLockers = 32;

bool Covers(const Rect& outer, const Rect& inner) {
  return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
         outer.y + outer.h >= inner.y + inner.h;
}

}  // namespace

bool X11Host::CoversEveryMonitor(const Rect& r) const {
  if (monitors_.empty()) return Covers(r, {0, 0, screen_size_.w, screen_size_.h});
  return std::all_of(monitors_.begin(), monitors_.end(), [&r](const Rect& m) { return Covers(r, m); });
}

bool X11Host::LockerShows(xcb_window_t w) {
  const Window* m = Find(modal_);
  if (m == nullptr || w == XCB_NONE) return false;
  const auto attrs_cookie = xcb_get_window_attributes(conn_, w);
  const auto geo_cookie = xcb_get_geometry(conn_, w);
  const auto tree_cookie = xcb_query_tree(conn_, screen_->root);
  auto attrs = Own(xcb_get_window_attributes_reply(conn_, attrs_cookie, nullptr));
  auto geo = Own(xcb_get_geometry_reply(conn_, geo_cookie, nullptr));
  auto tree = Own(xcb_query_tree_reply(conn_, tree_cookie, nullptr));
  if (!attrs || !geo || !tree) return false;
  if (attrs->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT || attrs->map_state != XCB_MAP_STATE_VIEWABLE ||
      attrs->override_redirect == 0 || geo->root != screen_->root) {
    return false;
  }
  const int border = geo->border_width;
  if (!CoversEveryMonitor({geo->x, geo->y, geo->width + 2 * border, geo->height + 2 * border})) return false;
  // The root's children, bottom to top: the locker must come after the saver.
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  const xcb_window_t* end = children + count;
  const xcb_window_t* saver = std::find(children, end, m->xid);
  const xcb_window_t* locker = std::find(children, end, w);
  return saver != end && locker != end && locker > saver;
}

bool X11Host::KnownNonLocker(xcb_window_t w) const {
  return std::find(non_lockers_.begin(), non_lockers_.end(), w) != non_lockers_.end();
}

void X11Host::ForgetWindow(xcb_window_t w) {
  non_lockers_.erase(std::remove(non_lockers_.begin(), non_lockers_.end(), w), non_lockers_.end());
}

// Another client's top-level window was mapped or changed (seen on the root), with the rectangle
// the event gave (empty for a map): a locker coming up, or the locker given way to changing.
// True when the saver is giving way (and must not be raised).
bool X11Host::WatchLocker(xcb_window_t other, bool override_redirect, const Rect& seen) {
  if (yielded_to_ != XCB_NONE) {
    if (other == yielded_to_ && !LockerShows(other)) EndYield(true);
    return yielded_to_ != XCB_NONE;
  }
  if (!override_redirect || KnownNonLocker(other)) return false;
  if (!seen.Empty() && !CoversEveryMonitor(seen)) return false;
  if (!LockerShows(other)) return false;
  yielded_to_ = other;
  ReleaseInput();
  locker_grace_until_ms_ = NowMs() + kLockerGraceMs;
  return true;
}

// The moment is over. The keyboard held by somebody else, with the window still a locker that
// shows, is the locker's; otherwise the window is none, and the saver comes back above it.
void X11Host::LockerGraceOver() {
  locker_grace_until_ms_ = 0;
  const Window* m = Find(modal_);
  if (m == nullptr || !ModalShown()) return;
  if (LockerShows(yielded_to_)) {
    auto kb = Own(xcb_grab_keyboard_reply(
        conn_, xcb_grab_keyboard(conn_, 0, m->xid, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    if (!kb || kb->status != XCB_GRAB_STATUS_SUCCESS) return;  // the locker has it
  }
  if (non_lockers_.size() >= kRememberedNonLockers) non_lockers_.erase(non_lockers_.begin());
  non_lockers_.push_back(yielded_to_);
  EndYield(true);
}

// While giving way, the focus belongs on the saver's window: a client that moves it elsewhere
// without a grab is put back at once. A grab starting (mode Grab) is the locker taking the
// keyboard; one ending (Ungrab) is the locker letting it go, whose window is looked at again.
void X11Host::LockerFocusChanged(std::uint8_t mode, bool focus_in) {
  const Window* m = Find(modal_);
  if (yielded_to_ == XCB_NONE || m == nullptr) return;
  if (!focus_in && mode == XCB_NOTIFY_MODE_NORMAL && locker_grace_until_ms_ != 0) {
    xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, m->xid, XCB_CURRENT_TIME);
  } else if (focus_in && mode == XCB_NOTIFY_MODE_UNGRAB && locker_grace_until_ms_ == 0 &&
             !LockerShows(yielded_to_)) {
    EndYield(true);
  }
}

void X11Host::EndYield(bool take_back) {
  if (yielded_to_ == XCB_NONE) return;
  yielded_to_ = XCB_NONE;
  locker_grace_until_ms_ = 0;
  if (!take_back) return;
  TakeInput();
  RaiseOnTopAgain();
}

}  // namespace ui::x11
