// The system-modal window's hold on the input, the way XScreenSaver keeps it: real keyboard and
// pointer grabs, tried again every 20 ms for up to a second when another client holds them, and
// taken back whenever they are lost (the focus moved, the grab broken); and the window raised
// again whenever another window is mapped or restacked above it. One exception: a full-screen
// override-redirect window of another client may be a screen locker coming up, which needs the
// grabs, and fighting it for them and for the top would leave neither working. The saver lets go
// of them for a moment: a locker takes the keyboard then, and the saver gives way to it while its
// window is mapped, taking everything back when it goes; a window that did not take the keyboard
// is no locker, and the saver comes back above it. The same watch keeps a topmost window (the
// configure window) above the others where no window manager does.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ui/x11/x11_host.h"
#include "ui/x11/x11_reply.h"

namespace ui::x11 {
namespace {

constexpr std::int64_t kGrabRetryForMs = 1000;
constexpr std::int64_t kGrabRetryEveryMs = 20;
// How long a full-screen window of another client has to take the keyboard to count as a locker.
constexpr std::int64_t kLockerGraceMs = 250;
constexpr std::int64_t kRaiseEveryMs = 50;

}  // namespace

bool X11Host::ModalShown() {
  const Window* m = Find(modal_);
  return m != nullptr && m->own && m->visible;
}

void X11Host::TakeInput() {
  if (!ModalShown() || yielded_to_ != XCB_NONE) {
    grab_retry_until_ms_ = 0;
    return;
  }
  const Window* m = Find(modal_);
  Raise(m->xid);
  xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, m->xid, XCB_CURRENT_TIME);
  const auto kb_cookie =
      xcb_grab_keyboard(conn_, 0, m->xid, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  const auto ptr_cookie = xcb_grab_pointer(
      conn_, 0, m->xid,
      XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, CurrentCursor(), XCB_CURRENT_TIME);
  auto kb = Own(xcb_grab_keyboard_reply(conn_, kb_cookie, nullptr));
  auto ptr = Own(xcb_grab_pointer_reply(conn_, ptr_cookie, nullptr));
  const bool ok =
      kb && ptr && kb->status == XCB_GRAB_STATUS_SUCCESS && ptr->status == XCB_GRAB_STATUS_SUCCESS;
  grabbed_ = ok;
  const std::int64_t now = NowMs();
  if (ok) {
    grab_retry_until_ms_ = 0;
    return;
  }
  if (grab_retry_until_ms_ == 0) grab_retry_until_ms_ = now + kGrabRetryForMs;
  if (now >= grab_retry_until_ms_) {
    grab_retry_until_ms_ = 0;  // given up until the next loss or change
  } else {
    grab_next_try_ms_ = now + kGrabRetryEveryMs;
  }
}

void X11Host::ReleaseInput() {
  grab_retry_until_ms_ = 0;
  if (conn_ == nullptr) return;
  xcb_ungrab_keyboard(conn_, XCB_CURRENT_TIME);
  xcb_ungrab_pointer(conn_, XCB_CURRENT_TIME);
  grabbed_ = false;
}

void X11Host::KeepInputIfDue() {
  if (locker_check_ms_ != 0 && NowMs() >= locker_check_ms_) {
    locker_check_ms_ = 0;
    // Whoever holds the keyboard now is the locker; if nobody does, the window was none.
    if (const Window* m = Find(modal_); m != nullptr && ModalShown()) {
      auto kb = Own(xcb_grab_keyboard_reply(
          conn_,
          xcb_grab_keyboard(conn_, 0, m->xid, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
          nullptr));
      if (kb && kb->status == XCB_GRAB_STATUS_SUCCESS) {
        yielded_to_ = XCB_NONE;
        TakeInput();
      }
    }
  }
  if (grab_retry_until_ms_ != 0 && NowMs() >= grab_next_try_ms_) TakeInput();
  if (raise_due_ms_ != 0 && NowMs() >= raise_due_ms_) RaiseOnTopAgain();
}

std::optional<std::int64_t> X11Host::KeepingDeadline() const {
  std::optional<std::int64_t> next;
  if (grab_retry_until_ms_ != 0) next = grab_next_try_ms_;
  if (locker_check_ms_ != 0 && (!next || locker_check_ms_ < *next)) next = locker_check_ms_;
  if (raise_due_ms_ != 0 && (!next || raise_due_ms_ < *next)) next = raise_due_ms_;
  return next;
}

// Another top-level window was mapped or restacked (seen on the root). Raising is one request
// and no reply. While the saver is up it is raised; otherwise a topmost window is, since on a
// server without a window manager nobody else keeps it above (with one, the raise changes nothing).
void X11Host::KeepOnTop(xcb_window_t other, bool override_redirect, bool mapped, const xcb_rectangle_t& r) {
  if (FindByXid(other) != nullptr || other == helper_) return;
  if (!ModalShown()) {
    RaiseOnTopAgain();
    return;
  }
  if (yielded_to_ != XCB_NONE) return;
  const bool covers_screen =
      r.x <= 0 && r.y <= 0 && r.x + r.width >= screen_size_.w && r.y + r.height >= screen_size_.h;
  if (override_redirect && mapped && covers_screen) {
    yielded_to_ = other;
    ReleaseInput();
    locker_check_ms_ = NowMs() + kLockerGraceMs;
    return;
  }
  RaiseOnTopAgain();
}

// At most one raise every kRaiseEveryMs: a client that raises itself whenever it is covered would
// otherwise trade places with the saver as fast as both can send, a storm of requests that only
// costs. The raise that is held back goes out when its time comes (KeepInputIfDue).
void X11Host::RaiseOnTopAgain() {
  const bool modal_shown = ModalShown();
  const bool any_topmost = std::any_of(windows_.begin(), windows_.end(),
                                       [](const auto& entry) { return entry.second.topmost && entry.second.visible; });
  if (!modal_shown && !any_topmost) return;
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

void X11Host::SetSystemModal(WindowId id) {
  if (id == modal_) return;
  ReleaseInput();
  modal_ = Find(id) != nullptr ? id : kNoWindow;
  TakeInput();
}

}  // namespace ui::x11
