// The system-modal window's hold on the input, the way XScreenSaver keeps it: real keyboard and
// pointer grabs on its window, taken whenever they are not held (at start, when another client
// held them, after a loss) and tried again at a bounded cadence for as long as the saver is up,
// never given up after a fixed time: every 20 ms for the first second after a failure, then once
// a frame (100 ms). Each try is one round trip. The one exception is a screen locker that shows
// (x11_locker.cpp). When the saver goes away the keyboard stays held (on the root window, its
// keys still reported to us) until the window that follows it has the focus, so that keys typed
// right after the ending key reach that window or nobody, never the client that had the focus.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ui/hosts/x11/x11_host.h"
#include "ui/hosts/x11/x11_reply.h"

namespace ui::x11 {
namespace {

constexpr std::int64_t kGrabRetryFastMs = 20;
constexpr std::int64_t kGrabRetryFastForMs = 1000;
constexpr std::int64_t kGrabRetrySlowMs = 100;
constexpr std::int64_t kKeyboardHeldSayAfterMs = 1000;
constexpr std::uint32_t kPointerEvents =
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;

}  // namespace

bool X11Host::ModalShown() {
  const Window* m = Find(modal_);
  return m != nullptr && m->own && m->visible;
}

void X11Host::TakeInput() {
  grab_next_try_ms_ = 0;
  if (!ModalShown() || yielded_to_ != XCB_NONE) {
    grab_failing_since_ms_ = 0;
    return;
  }
  const Window* m = Find(modal_);
  Raise(m->xid);
  xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, m->xid, XCB_CURRENT_TIME);
  const auto kb_cookie =
      xcb_grab_keyboard(conn_, 0, m->xid, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  const auto ptr_cookie = xcb_grab_pointer(conn_, 0, m->xid, kPointerEvents, XCB_GRAB_MODE_ASYNC,
                                           XCB_GRAB_MODE_ASYNC, XCB_NONE, CurrentCursor(), XCB_CURRENT_TIME);
  auto kb = Own(xcb_grab_keyboard_reply(conn_, kb_cookie, nullptr));
  auto ptr = Own(xcb_grab_pointer_reply(conn_, ptr_cookie, nullptr));
  const bool kb_ok = kb && kb->status == XCB_GRAB_STATUS_SUCCESS;
  const bool kb_held_elsewhere =
      kb && (kb->status == XCB_GRAB_STATUS_ALREADY_GRABBED || kb->status == XCB_GRAB_STATUS_FROZEN);
  NoteKeyboardHeld(kb_held_elsewhere);
  // A keyboard grab of ours on the saver's window replaces a hold across a hand-over.
  if (kb_ok) holding_keyboard_ = false;
  grabbed_ = kb_ok && ptr && ptr->status == XCB_GRAB_STATUS_SUCCESS;
  if (grabbed_) {
    grab_failing_since_ms_ = 0;
    return;
  }
  const std::int64_t now = NowMs();
  if (grab_failing_since_ms_ == 0) grab_failing_since_ms_ = now;
  grab_next_try_ms_ =
      now + (now - grab_failing_since_ms_ < kGrabRetryFastForMs ? kGrabRetryFastMs : kGrabRetrySlowMs);
}

// Another client holding the keyboard for a second is said once a run, on stderr: the saver
// shows, but the keys go to that client until it lets go, and only the user can end that.
void X11Host::NoteKeyboardHeld(bool held) {
  if (!held) {
    keyboard_held_since_ms_ = 0;
    return;
  }
  const std::int64_t now = NowMs();
  if (keyboard_held_since_ms_ == 0) keyboard_held_since_ms_ = now;
  if (keyboard_held_said_ || now - keyboard_held_since_ms_ < kKeyboardHeldSayAfterMs) return;
  keyboard_held_said_ = true;
  std::fprintf(stderr,
               "%s: another program holds the keyboard, so keys go to it and not to the saver; the saver "
               "goes on and takes the keyboard once it is let go: close or leave that program (an open menu, a "
               "remote desktop or a game that grabs the keyboard)\n",
               program_.name.c_str());
}

// Grabs lost or about to be: try again now (the next turn of the loop).
void X11Host::RetakeInputSoon() {
  if (!ModalShown() || yielded_to_ != XCB_NONE) return;
  grabbed_ = false;
  grab_next_try_ms_ = NowMs();
}

void X11Host::ReleaseInput() {
  grab_next_try_ms_ = 0;
  grab_failing_since_ms_ = 0;
  holding_keyboard_ = false;
  if (conn_ == nullptr) return;
  xcb_ungrab_keyboard(conn_, XCB_CURRENT_TIME);
  xcb_ungrab_pointer(conn_, XCB_CURRENT_TIME);
  grabbed_ = false;
}

// The saver's window is going away (hidden, removed, no longer system-modal): the pointer is let
// go, the keyboard is moved onto the root window with owner_events, so keys for our own windows
// still reach them and all others are reported to us, until one of our framed windows has the
// focus (HandleFocusIn). Nothing is held when the saver held nothing (a locker has the keyboard).
void X11Host::HandOver() {
  const bool had_keyboard = grabbed_;
  grab_next_try_ms_ = 0;
  grab_failing_since_ms_ = 0;
  grabbed_ = false;
  if (conn_ == nullptr) return;
  xcb_ungrab_pointer(conn_, XCB_CURRENT_TIME);
  if (!had_keyboard || mode_.hack) {
    ReleaseInput();
    return;
  }
  // Already on a window of ours that takes keys: nothing to wait for.
  if (auto focus = Own(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr))) {
    if (const Window* w = FindByXid(focus->focus); w != nullptr && w->managed && w->visible) {
      ReleaseInput();
      return;
    }
  }
  auto kb = Own(xcb_grab_keyboard_reply(
      conn_,
      xcb_grab_keyboard(conn_, 1, screen_->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
      nullptr));
  holding_keyboard_ = kb && kb->status == XCB_GRAB_STATUS_SUCCESS;
  if (!holding_keyboard_) xcb_ungrab_keyboard(conn_, XCB_CURRENT_TIME);
}

// One of our framed windows has the focus: the hand-over is done.
void X11Host::EndHandOver() {
  if (!holding_keyboard_) return;
  holding_keyboard_ = false;
  xcb_ungrab_keyboard(conn_, XCB_CURRENT_TIME);
}

[[gnu::hot]] void X11Host::KeepInputIfDue() {
  if (selection_lost_) RetakeSelection();
  // Looked at on every input read: the clock is read only when something is waiting for it.
  if (locker_grace_until_ms_ == 0 && grab_next_try_ms_ == 0 && raise_due_ms_ == 0) return;
  const std::int64_t now = NowMs();
  if (locker_grace_until_ms_ != 0 && now >= locker_grace_until_ms_) LockerGraceOver();
  if (grab_next_try_ms_ != 0 && now >= grab_next_try_ms_) TakeInput();
  if (raise_due_ms_ != 0 && now >= raise_due_ms_) RaiseOnTopAgain();
}

[[gnu::hot]] std::optional<std::int64_t> X11Host::KeepingDeadline() const {
  std::optional<std::int64_t> next;
  for (const std::int64_t t : {grab_next_try_ms_, locker_grace_until_ms_, raise_due_ms_}) {
    if (t != 0 && (!next || t < *next)) next = t;
  }
  return next;
}

void X11Host::SetSystemModal(WindowId id) {
  if (id == modal_) return;
  if (ModalShown() && Find(id) == nullptr) {
    HandOver();
  } else {
    ReleaseInput();
  }
  EndYield(false);
  modal_ = Find(id) != nullptr ? id : kNoWindow;
  TakeInput();
}

}  // namespace ui::x11
