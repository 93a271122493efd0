// The keyboard focus given back as it was found. The saver takes the focus onto its own windows;
// when they go, X moves it to their revert-to (the pointer's window), not to the window the user
// was typing into. With a window manager that is its choice to make, and it makes one (the window
// it focused last); without one nobody would, so the program puts the focus back itself on
// whatever way it ends: on the window that had it, while that is still shown, else where X keeps
// it by default.
#include <memory>

#include "ui/hosts/x11/x11_host.h"
#include "ui/hosts/x11/x11_reply.h"

namespace ui::x11 {

void X11Host::NoteFocus() {
  if (auto focus = Own(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr))) {
    focus_before_ = focus->focus;
    focus_revert_before_ = focus->revert_to;
  }
}

// A window manager is the one client that selects SubstructureRedirect on the root (X allows one).
bool X11Host::WindowManagerRuns() {
  auto attrs = Own(xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, screen_->root), nullptr));
  return attrs && (attrs->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
}

void X11Host::GiveFocusBack() {
  if (mode_.hack || !focus_before_ || WindowManagerRuns()) return;
  auto now = Own(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
  // Somebody else moved it since (onto a window that is none of ours): theirs to keep.
  if (!now || (now->focus != XCB_NONE && now->focus != XCB_INPUT_FOCUS_POINTER_ROOT &&
               now->focus != screen_->root && FindByXid(now->focus) == nullptr)) {
    return;
  }
  xcb_window_t to = *focus_before_;
  std::uint8_t revert = focus_revert_before_;
  if (to != XCB_NONE && to != XCB_INPUT_FOCUS_POINTER_ROOT) {
    auto attrs = Own(xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, to), nullptr));
    if (!attrs || attrs->map_state != XCB_MAP_STATE_VIEWABLE) {
      to = XCB_INPUT_FOCUS_POINTER_ROOT;  // gone or hidden meanwhile: X's own default
      revert = XCB_INPUT_FOCUS_POINTER_ROOT;
    }
  }
  xcb_set_input_focus(conn_, revert, to, XCB_CURRENT_TIME);
}

}  // namespace ui::x11
