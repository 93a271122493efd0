// X events turned into the layer's input: keys through xkbcommon (the keysym and the character
// the layout makes, kept in step with the server's keyboard state by XKB's own events), mouse
// movement and clicks in the layer's screen pixels, exposures and the window manager's close;
// and the events the host answers itself: the screen changing size, windows coming above the
// saver, the focus leaving it, a locker going away, the handed window resized or destroyed.
#include <xcb/randr.h>
// xcb's XKB header names a member "explicit", a C++ keyword.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_member
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <memory>

#include "ui/kit/double_click.h"
#include "ui/kit/keys.h"
#include "ui/hosts/x11/x11_host.h"
#include "ui/hosts/x11/x11_reply.h"
#include "ui/kit/desktop/desktop_keys.h"
#include "ui/hosts/x11/x11_keys.h"

namespace ui::x11 {
namespace {

// XKB's events share one event code; the kind is in the second byte.
union XkbEvent {
  struct {
    std::uint8_t response_type;
    std::uint8_t xkb_type;
    std::uint16_t sequence;
    xcb_timestamp_t time;
    std::uint8_t device_id;
  } any;
  xcb_xkb_new_keyboard_notify_event_t new_keyboard;
  xcb_xkb_map_notify_event_t map;
  xcb_xkb_state_notify_event_t state;
};

// The top bit of an event's code: another client made it up with SendEvent; the server sets it
// and no client can clear it.
bool SentByClient(std::uint8_t response_type) { return (response_type & 0x80) != 0; }

}  // namespace

bool X11Host::SetUpKeyboard(std::string& error) {
  if (mode_.hack) return true;  // the daemon owns the input
  if (xkb_x11_setup_xkb_extension(conn_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                  XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkb_event_base_,
                                  nullptr) != 1) {
    error = "the X server has no usable XKB keyboard extension";
    return false;
  }
  xkb_context_ = xkb_context_new(
      static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  keyboard_device_ = xkb_x11_get_core_keyboard_device_id(conn_);
  if (xkb_context_ == nullptr || keyboard_device_ < 0) {
    error = "cannot read the X server's keyboard";
    return false;
  }
  return true;
}

// The layout is read when the first key comes, not at start: reading and compiling it costs more
// than a millisecond, which the saver's first frame need not wait for. The state read then is the
// keyboard's as it is at that key.
bool X11Host::ReadKeymap() {
  if (xkb_state_ != nullptr) return true;
  if (xkb_context_ == nullptr || !LoadKeymap()) return false;
  constexpr std::uint16_t kEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                    XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  constexpr std::uint16_t kMapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                      XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                      XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                      XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  constexpr std::uint16_t kStateParts = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
                                        XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
                                        XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
  xcb_xkb_select_events_details_t details{};
  details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.affectState = kStateParts;
  details.stateDetails = kStateParts;
  xcb_xkb_select_events_aux(conn_, static_cast<xcb_xkb_device_spec_t>(keyboard_device_), kEvents, 0, 0,
                            kMapParts, kMapParts, &details);
  return true;
}

// The server's layout and the keyboard's state now, in place of those held; false, keeping them,
// when either cannot be read.
bool X11Host::LoadKeymap() {
  xkb_keymap* keymap =
      xkb_x11_keymap_new_from_device(xkb_context_, conn_, keyboard_device_, XKB_KEYMAP_COMPILE_NO_FLAGS);
  xkb_state* state = keymap != nullptr ? xkb_x11_state_new_from_device(keymap, conn_, keyboard_device_) : nullptr;
  if (state == nullptr) {
    if (keymap != nullptr) xkb_keymap_unref(keymap);
    return false;
  }
  if (xkb_state_ != nullptr) xkb_state_unref(xkb_state_);
  if (xkb_keymap_ != nullptr) xkb_keymap_unref(xkb_keymap_);
  xkb_keymap_ = keymap;
  xkb_state_ = state;
  return true;
}

void X11Host::FreeKeyboard() {
  if (xkb_state_ != nullptr) xkb_state_unref(xkb_state_);
  if (xkb_keymap_ != nullptr) xkb_keymap_unref(xkb_keymap_);
  if (xkb_context_ != nullptr) xkb_context_unref(xkb_context_);
  xkb_state_ = nullptr;
  xkb_keymap_ = nullptr;
  xkb_context_ = nullptr;
}

void X11Host::HandleXkb(const xcb_generic_event_t* ev) {
  const auto* x = reinterpret_cast<const XkbEvent*>(ev);
  if (x->any.device_id != keyboard_device_) return;
  if (x->any.xkb_type == XCB_XKB_STATE_NOTIFY) {
    xkb_state_update_mask(xkb_state_, x->state.baseMods, x->state.latchedMods, x->state.lockedMods,
                          static_cast<xkb_layout_index_t>(x->state.baseGroup),
                          static_cast<xkb_layout_index_t>(x->state.latchedGroup),
                          static_cast<xkb_layout_index_t>(x->state.lockedGroup));
    return;
  }
  if (x->any.xkb_type != XCB_XKB_NEW_KEYBOARD_NOTIFY && x->any.xkb_type != XCB_XKB_MAP_NOTIFY) return;
  // A new layout: read it again; keep the old one if that fails.
  LoadKeymap();
}

// Mouse input names our window under the pointer, in its client coordinates (the X window is
// the client area); the pointer grab reports everything relative to the saver's window.
void X11Host::Aim(InputEvent& in, xcb_window_t event_window, int event_x, int event_y, int root_x,
                  int root_y) {
  in.window = IdByXid(event_window);
  const bool ours = in.window != kNoWindow;
  in.x = ours ? event_x : root_x;
  in.y = ours ? event_y : root_y;
}

void X11Host::HandleKey(const xcb_key_press_event_t* ev) {
  if (!ReadKeymap()) return;  // no layout to read: the key cannot be told
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(xkb_state_, ev->detail);
  const std::uint32_t text = xkb_state_key_get_utf32(xkb_state_, ev->detail);
  InputEvent in;
  in.kind = InputEvent::Kind::kKey;
  in.key_code = desktop::VirtualKeyFor(sym, ev->detail);
  if (in.key_code == 0) return;
  in.shift = ShiftStateOf(ev->state);
  in.char_code = CharCodeFor(in.key_code, in.shift, static_cast<char32_t>(text));
  in.window = IdByXid(ev->event);
  in.sent = SentByClient(ev->response_type);
  Push(in);
}

void X11Host::HandleMotion(const xcb_motion_notify_event_t* ev) {
  InputEvent in;
  in.kind = InputEvent::Kind::kMouseMove;
  Aim(in, ev->event, ev->event_x, ev->event_y, ev->root_x, ev->root_y);
  in.shift = ShiftStateOf(ev->state);
  in.sent = SentByClient(ev->response_type);
  Push(in);
}

void X11Host::HandleButton(const xcb_button_press_event_t* ev, bool press) {
  if (ev->detail != XCB_BUTTON_INDEX_1 && ev->detail != XCB_BUTTON_INDEX_3) return;
  InputEvent in;
  Aim(in, ev->event, ev->event_x, ev->event_y, ev->root_x, ev->root_y);
  in.shift = ShiftStateOf(ev->state);
  if (SentByClient(ev->response_type)) {
    // Made up by another client: one click a press for the layer to drop, kept out of the
    // double-click rule so that it cannot pair with a real press.
    if (!press) return;
    in.kind = InputEvent::Kind::kClick;
    in.sent = true;
    Push(in);
    return;
  }
  // The X server does not count presses: the rule decides from their times and places.
  const std::optional<InputEvent::Kind> kind =
      press ? clicks_.Press(NowMs(), ev->root_x, ev->root_y) : clicks_.Release();
  if (!kind) return;
  in.kind = *kind;
  Push(in);
}

void X11Host::HandleEvent(const xcb_generic_event_t* ev) {
  const std::uint8_t type = ev->response_type & 0x7F;
  if (type == 0) return;  // an error of a request whose result is not looked at
  // What the server reports of windows, the focus, the screen and the selection is believed only
  // from the server: a copy another client sent (a DestroyNotify of the saver's window, a FocusIn
  // ending the hand-over, a root ConfigureNotify of another size) is dropped. Messages come sent
  // by their nature; keys and mouse events go on, marked, for the layer to drop.
  if (SentByClient(ev->response_type) && type != XCB_CLIENT_MESSAGE && type != XCB_SELECTION_REQUEST &&
      type != XCB_KEY_PRESS && type != XCB_BUTTON_PRESS && type != XCB_BUTTON_RELEASE &&
      type != XCB_MOTION_NOTIFY) {
    return;
  }
  if (!mode_.hack && type == xkb_event_base_ && xkb_state_ != nullptr) {
    HandleXkb(ev);
    return;
  }
  if (randr_ && (type == randr_event_base_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                 type == randr_event_base_ + XCB_RANDR_NOTIFY)) {
    const Size size_before = screen_size_;
    const Rect primary_before = primary_;
    ReadMonitors();
    if (!(screen_size_ == size_before) || !(primary_ == primary_before)) ScreenChanged();
    return;
  }
  switch (type) {
    case XCB_KEY_PRESS:
      if (!mode_.hack) HandleKey(reinterpret_cast<const xcb_key_press_event_t*>(ev));
      return;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
      if (!mode_.hack)
        HandleButton(reinterpret_cast<const xcb_button_press_event_t*>(ev), type == XCB_BUTTON_PRESS);
      return;
    case XCB_MOTION_NOTIFY:
      if (!mode_.hack) HandleMotion(reinterpret_cast<const xcb_motion_notify_event_t*>(ev));
      return;
    case XCB_EXPOSE: {
      const auto* e = reinterpret_cast<const xcb_expose_event_t*>(ev);
      if (e->count != 0) return;  // the last of a series asks for one repaint
      const WindowId id = IdByXid(e->window);
      if (id == kNoWindow || !windows_.at(id).visible) return;
      InputEvent in;
      in.kind = InputEvent::Kind::kExpose;
      in.window = id;
      Push(in);
      return;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
      const xcb_window_t screen_window = mode_.hack ? mode_.target : screen_->root;
      if (e->window == screen_window) {
        if (e->width != screen_size_.w || e->height != screen_size_.h) {
          if (mode_.hack) {
            screen_size_ = {e->width, e->height};
            primary_ = {0, 0, e->width, e->height};
          } else {
            ReadMonitors();
            screen_size_ = {e->width, e->height};
          }
          ScreenChanged();
        }
        return;
      }
      if (mode_.hack) return;
      if (e->event == e->window) {
        if (Window* w = FindByXid(e->window)) KeepPlaced(*w, *e);
        return;
      }
      if (e->event != screen_->root) return;
      if (FindByXid(e->window) != nullptr) {
        // Our own window restacked (by us, or by somebody else above a locker given way to).
        if (yielded_to_ != XCB_NONE && !LockerShows(yielded_to_)) EndYield(true);
        return;
      }
      const int border = e->border_width;
      KeepOnTop(e->window, e->override_redirect != 0,
                {e->x, e->y, e->width + 2 * border, e->height + 2 * border});
      return;
    }
    case XCB_MAP_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
      if (mode_.hack) return;
      if (e->window == focus_on_map_ && e->event == e->window) {
        // Without a window manager nobody gives a new window the focus; with one, this agrees.
        xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, e->window, XCB_CURRENT_TIME);
        focus_on_map_ = XCB_NONE;
        return;
      }
      if (e->event != screen_->root || FindByXid(e->window) != nullptr) return;
      KeepOnTop(e->window, e->override_redirect != 0, Rect{});
      return;
    }
    case XCB_UNMAP_NOTIFY:
    case XCB_DESTROY_NOTIFY: {
      // Both events start with the same fields: event, then window.
      const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(ev);
      if (mode_.hack) {
        if (type == XCB_DESTROY_NOTIFY && e->window == mode_.target) {
          const InputEvent quit = desktop::QuitEvent();
          Push(quit);
        }
        return;
      }
      if (type == XCB_UNMAP_NOTIFY && e->event == e->window) {
        if (Window* w = FindByXid(e->window)) KeepMapped(*w);
        return;
      }
      if (type == XCB_DESTROY_NOTIFY && e->event == e->window) {
        // A window of ours destroyed by another client (ours are forgotten before we destroy
        // them) cannot be brought back: the program ends, giving the desktop back, rather than
        // run on unseen, holding the single-copy selection.
        if (FindByXid(e->window) != nullptr) {
          const InputEvent quit = desktop::QuitEvent();
          Push(quit);
        }
        return;
      }
      if (type == XCB_DESTROY_NOTIFY) ForgetWindow(e->window);
      if (e->window == yielded_to_ && yielded_to_ != XCB_NONE) EndYield(true);
      return;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(ev);
      if (mode_.hack || e->event != e->window) return;
      if (Window* w = FindByXid(e->window)) KeepOnRoot(*w, e->parent);
      return;
    }
    case XCB_FOCUS_OUT: {
      const auto* e = reinterpret_cast<const xcb_focus_out_event_t*>(ev);
      const Window* m = Find(modal_);
      if (m == nullptr || e->event != m->xid || !ModalShown()) return;
      if (yielded_to_ != XCB_NONE) {
        LockerFocusChanged(e->mode, false);
        return;
      }
      // Focus taken by another client, or our grab broken: take them back. Moves inside our own
      // window, and the pseudo-moves of a grab starting, say nothing of the kind.
      if (e->mode != XCB_NOTIFY_MODE_GRAB && e->detail != XCB_NOTIFY_DETAIL_INFERIOR &&
          e->detail != XCB_NOTIFY_DETAIL_POINTER) {
        RetakeInputSoon();
      }
      return;
    }
    case XCB_FOCUS_IN: {
      const auto* e = reinterpret_cast<const xcb_focus_in_event_t*>(ev);
      const Window* w = FindByXid(e->event);
      if (w == nullptr || mode_.hack) return;
      if (const Window* m = Find(modal_); m != nullptr && e->event == m->xid) {
        LockerFocusChanged(e->mode, true);
        return;
      }
      // The window after the saver has the focus: the keyboard held across the hand-over goes.
      if (w->managed && w->visible && e->mode != XCB_NOTIFY_MODE_GRAB && e->mode != XCB_NOTIFY_MODE_UNGRAB &&
          e->detail != XCB_NOTIFY_DETAIL_POINTER) {
        EndHandOver();
      }
      return;
    }
    case XCB_VISIBILITY_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_visibility_notify_event_t*>(ev);
      const Window* m = Find(modal_);
      if (m != nullptr && e->window == m->xid && e->state != XCB_VISIBILITY_UNOBSCURED && ModalShown()) {
        RaiseOnTopAgain();
      }
      return;
    }
    case XCB_SELECTION_CLEAR: {
      const auto* e = reinterpret_cast<const xcb_selection_clear_event_t*>(ev);
      if (e->owner == helper_ && e->selection == Atom(AtomId::kSingleCopy)) selection_lost_ = true;
      return;
    }
    case XCB_SELECTION_REQUEST: {
      // The single-copy selection holds no data: a client that asks for some is told so at once,
      // rather than left waiting for an answer.
      const auto* e = reinterpret_cast<const xcb_selection_request_event_t*>(ev);
      xcb_selection_notify_event_t no{};
      no.response_type = XCB_SELECTION_NOTIFY;
      no.time = e->time;
      no.requestor = e->requestor;
      no.selection = e->selection;
      no.target = e->target;
      no.property = XCB_ATOM_NONE;
      xcb_send_event(conn_, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&no));
      return;
    }
    case XCB_CLIENT_MESSAGE: {
      const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(ev);
      if (e->window == helper_ && e->format == 32 && e->type == Atom(AtomId::kElder)) {
        ElderCopySaysSo(e->data.data32[0]);
        return;
      }
      // Only a framed window offers WM_DELETE_WINDOW; a close sent to any other is nobody's to send.
      const Window* w = FindByXid(e->window);
      if (w != nullptr && w->own && w->managed && e->format == 32 && e->type == Atom(AtomId::kWmProtocols) &&
          e->data.data32[0] == Atom(AtomId::kWmDeleteWindow)) {
        // The window manager's close button: the program has no other way out of a window.
        const InputEvent quit = desktop::QuitEvent();
        Push(quit);
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace ui::x11
