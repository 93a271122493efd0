// The seats: keyboards and pointers as the compositor's seat capabilities bring and take them.
// Keys go through the keymap the compositor sends, compiled by xkbcommon, into the shared key rule
// (the keysym to the virtual-key code as on X11, then ui/kit/keys.h); pointer motion and the left and
// right buttons into the layer's mouse events, in the client pixels of the window under the pointer.
// The cursor over our surfaces is none while the layer hides it, else the cursor theme's arrow or
// watch.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include "ui/kit/desktop/desktop_keys.h"
#include "ui/kit/keys.h"
#include "ui/layer/paint.h"
#include "ui/hosts/wayland/wayland_host.h"
#include "ui/hosts/wayland/wayland_protocols.h"

namespace ui::wayland {

void WaylandHost::AddSeat(std::uint32_t name, wl_seat* seat) {
  auto s = std::make_unique<Seat>();
  s->host = this;
  s->name = name;
  s->seat = seat;
  static const wl_seat_listener kListener = {
      [](void* data, wl_seat*, std::uint32_t caps) {
        auto* st = static_cast<Seat*>(data);
        st->host->SeatCapabilities(*st, caps);
      },
      [](void*, wl_seat*, const char*) {},
  };
  wl_seat_add_listener(seat, &kListener, s.get());
  seats_.push_back(std::move(s));
}

void WaylandHost::FreeSeat(Seat& s) {
  SeatCapabilities(s, 0);
  if (s.seat != nullptr) wl_seat_destroy(s.seat);
  s.seat = nullptr;
}

void WaylandHost::SeatCapabilities(Seat& s, std::uint32_t caps) {
  const bool keyboard = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  const bool pointer = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (keyboard && s.keyboard == nullptr) {
    s.keyboard = wl_seat_get_keyboard(s.seat);
    static const wl_keyboard_listener kKeyboard = {
        // keymap
        [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
          auto* st = static_cast<Seat*>(data);
          WaylandHost* host = st->host;
          if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || host->xkb_context_ == nullptr) {
            close(fd);
            return;
          }
          void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
          close(fd);
          if (text == MAP_FAILED) return;
          xkb_keymap* keymap = xkb_keymap_new_from_buffer(host->xkb_context_, static_cast<const char*>(text),
                                                          size - 1, XKB_KEYMAP_FORMAT_TEXT_V1,
                                                          XKB_KEYMAP_COMPILE_NO_FLAGS);
          munmap(text, size);
          xkb_state* state = keymap != nullptr ? xkb_state_new(keymap) : nullptr;
          if (state == nullptr) {  // keep the old layout
            if (keymap != nullptr) xkb_keymap_unref(keymap);
            return;
          }
          if (st->state != nullptr) xkb_state_unref(st->state);
          if (st->keymap != nullptr) xkb_keymap_unref(st->keymap);
          st->keymap = keymap;
          st->state = state;
        },
        // enter
        [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
          auto* st = static_cast<Seat*>(data);
          WaylandHost* host = st->host;
          st->key_focus = surface;
          host->focus_lost_ = false;
          // A window of ours has the keyboard: the saver's panes held for the hand-over may go.
          if (const Pane* p = host->PaneOf(surface); p != nullptr && p->window != kNoWindow && !host->leaving_.empty()) {
            host->hand_over_done_ = true;
          }
        },
        // leave
        [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
          auto* st = static_cast<Seat*>(data);
          WaylandHost* host = st->host;
          if (const Pane* p = host->PaneOf(surface); p != nullptr && p->output != nullptr && p->toplevel != nullptr) {
            if (p->window != kNoWindow) {
              host->focus_lost_ = true;  // the saver as a toplevel: ends unless the focus stays ours
            } else {
              host->hand_over_done_ = true;  // held for the hand-over, and now held no more
            }
          }
          st->key_focus = nullptr;
        },
        // key
        [](void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t key, std::uint32_t state) {
          auto* st = static_cast<Seat*>(data);
          if (state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
          st->key_serial = serial;
          st->host->KeyEvent(*st, key);
          st->host->KeyTypedDuringHandOver();
        },
        // modifiers
        [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
           std::uint32_t locked, std::uint32_t group) {
          auto* st = static_cast<Seat*>(data);
          if (st->state != nullptr) xkb_state_update_mask(st->state, depressed, latched, locked, 0, 0, group);
        },
        // repeat_info: held keys are not repeated; the program acts on a key once.
        [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
    };
    wl_keyboard_add_listener(s.keyboard, &kKeyboard, &s);
  } else if (!keyboard && s.keyboard != nullptr) {
    wl_keyboard_release(s.keyboard);
    s.keyboard = nullptr;
    s.key_focus = nullptr;
    if (s.state != nullptr) xkb_state_unref(s.state);
    if (s.keymap != nullptr) xkb_keymap_unref(s.keymap);
    s.state = nullptr;
    s.keymap = nullptr;
  }
  if (pointer && s.pointer == nullptr) {
    s.pointer = wl_seat_get_pointer(s.seat);
    static const wl_pointer_listener kPointer = {
        // enter
        [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
          auto* st = static_cast<Seat*>(data);
          st->pointer_focus = surface;
          st->enter_serial = serial;
          st->pointer_x = wl_fixed_to_int(x);
          st->pointer_y = wl_fixed_to_int(y);
          // Where it is, not a move: a window mapped under a still mouse has not been moved over.
          st->host->ApplyCursor(*st);
        },
        // leave
        [](void* data, wl_pointer*, std::uint32_t, wl_surface*) { static_cast<Seat*>(data)->pointer_focus = nullptr; },
        // motion
        // A motion to where the pointer already is (compositors send one after each enter) is no
        // move: the mouse has not moved.
        [](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
          auto* st = static_cast<Seat*>(data);
          if (wl_fixed_to_int(x) == st->pointer_x && wl_fixed_to_int(y) == st->pointer_y) return;
          st->pointer_x = wl_fixed_to_int(x);
          st->pointer_y = wl_fixed_to_int(y);
          st->host->PointerMoved(*st);
        },
        // button
        [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button, std::uint32_t state) {
          auto* st = static_cast<Seat*>(data);
          st->host->PointerButton(*st, serial, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
        },
        [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},  // axis
        [](void*, wl_pointer*) {},                                              // frame
        [](void*, wl_pointer*, std::uint32_t) {},                               // axis_source
        [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},                // axis_stop
        [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},                 // axis_discrete
        [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},                 // axis_value120 (8)
    };
    wl_pointer_add_listener(s.pointer, &kPointer, &s);
  } else if (!pointer && s.pointer != nullptr) {
    wl_pointer_release(s.pointer);
    s.pointer = nullptr;
    s.pointer_focus = nullptr;
  }
}

// A surface going away is nobody's focus any more.
void WaylandHost::ForgetSurface(wl_surface* surface) {
  for (auto& s : seats_) {
    if (s->key_focus == surface) s->key_focus = nullptr;
    if (s->pointer_focus == surface) s->pointer_focus = nullptr;
  }
}

bool WaylandHost::HasKeyboard(const Window& w) const {
  for (const auto& s : seats_) {
    for (const auto& p : w.panes) {
      if (s->key_focus != nullptr && s->key_focus == p->surface) return true;
    }
  }
  return false;
}

void WaylandHost::KeyEvent(Seat& s, std::uint32_t key) {
  if (s.state == nullptr) return;  // no layout yet: the key cannot be told
  // xkb numbers keys as X does: the kernel's code plus 8.
  const xkb_keycode_t code = key + 8;
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(s.state, code);
  const std::uint32_t text = xkb_state_key_get_utf32(s.state, code);
  InputEvent in;
  in.kind = InputEvent::Kind::kKey;
  in.key_code = desktop::VirtualKeyFor(sym, code);
  if (in.key_code == 0) return;
  in.shift = ShiftOf(s);
  // A modifier key counts itself as down, as Windows 3.x reports it; the compositor
  // sends the new modifiers only after the key.
  if (in.key_code == 16) in.shift |= 1;
  if (in.key_code == 17) in.shift |= 2;
  if (in.key_code == 18) in.shift |= 4;
  in.char_code = CharCodeFor(in.key_code, in.shift, static_cast<char32_t>(text));
  if (const Pane* p = PaneOf(s.key_focus); p != nullptr) in.window = p->window;
  Push(in);
}

int WaylandHost::ShiftOf(const Seat& s) const {
  if (s.state == nullptr) return 0;
  const auto active = [&s](const char* mod) {
    return xkb_state_mod_name_is_active(s.state, mod, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  return (active(XKB_MOD_NAME_SHIFT) ? 1 : 0) | (active(XKB_MOD_NAME_CTRL) ? 2 : 0) |
         (active(XKB_MOD_NAME_ALT) ? 4 : 0);
}

bool WaylandHost::ClientPoint(const Pane& p, int x, int y, int& cx, int& cy) {
  if (p.viewport != nullptr && p.logical.w > 0 && p.logical.h > 0) {
    // Logical pixels to the buffer's, then to design pixels.
    cx = p.area.x + x * p.buffers.pixels().w / p.logical.w / p.scale;
    cy = p.area.y + y * p.buffers.pixels().h / p.logical.h / p.scale;
    return true;
  }
  cx = p.area.x + x - p.inset_x;
  cy = p.area.y + y - p.inset_y;
  return !p.own_frame || Rect{p.inset_x, p.inset_y, p.area.w, p.area.h}.Contains(x, y);
}

// Over a frame of our own the pointer is the frame's, as a window manager's frame would have it:
// the program hears nothing of it. The pointer over the saver's panes held for the hand-over is
// over no window: dropped.
void WaylandHost::PointerMoved(Seat& s) {
  const Pane* p = PaneOf(s.pointer_focus);
  if (p == nullptr || p->window == kNoWindow) return;
  InputEvent in;
  if (!ClientPoint(*p, s.pointer_x, s.pointer_y, in.x, in.y)) return;
  in.kind = InputEvent::Kind::kMouseMove;
  in.window = p->window;
  in.shift = ShiftOf(s);
  Push(in);
}

void WaylandHost::PointerButton(Seat& s, std::uint32_t serial, std::uint32_t button, bool press) {
  if (button != BTN_LEFT && button != BTN_RIGHT) return;
  const Pane* p = PaneOf(s.pointer_focus);
  if (p == nullptr || p->window == kNoWindow) return;
  InputEvent in;
  if (!ClientPoint(*p, s.pointer_x, s.pointer_y, in.x, in.y)) {
    // The left button pressed in our title bar: the compositor moves the window from here.
    const Rect bar{kDialogBorderPx, kDialogBorderPx, p->buffers.size().w - 2 * kDialogBorderPx, kDialogCaptionPx};
    if (press && button == BTN_LEFT && p->toplevel != nullptr && bar.Contains(s.pointer_x, s.pointer_y)) {
      xdg_toplevel_move(p->toplevel, s.seat, serial);
    }
    return;
  }
  in.window = p->window;
  in.shift = ShiftOf(s);
  // The compositor does not count presses: the rule decides from their times and places.
  const std::optional<InputEvent::Kind> kind = press ? clicks_.Press(NowMs(), in.x, in.y) : clicks_.Release();
  if (!kind) return;
  in.kind = *kind;
  Push(in);
}

void WaylandHost::ApplyCursor(Seat& s) {
  if (s.pointer == nullptr || PaneOf(s.pointer_focus) == nullptr) return;
  if (!cursor_visible_ || cursor_theme_ == nullptr) {
    wl_pointer_set_cursor(s.pointer, s.enter_serial, nullptr, 0, 0);
    return;
  }
  wl_cursor* cursor = wl_cursor_theme_get_cursor(cursor_theme_, wait_pointer_ ? "watch" : "left_ptr");
  if (cursor == nullptr || cursor->image_count == 0) {
    // No such image in the theme: the compositor's own stays.
    return;
  }
  wl_cursor_image* image = cursor->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (buffer == nullptr) return;
  wl_surface_attach(cursor_surface_, buffer, 0, 0);
  wl_surface_damage(cursor_surface_, 0, 0, static_cast<std::int32_t>(image->width),
                    static_cast<std::int32_t>(image->height));
  wl_surface_commit(cursor_surface_);
  wl_pointer_set_cursor(s.pointer, s.enter_serial, cursor_surface_, static_cast<std::int32_t>(image->hotspot_x),
                        static_cast<std::int32_t>(image->hotspot_y));
}

void WaylandHost::SetCursorVisible(bool visible) {
  cursor_visible_ = visible;
  for (auto& s : seats_) ApplyCursor(*s);
}

void WaylandHost::SetPointerShape(PointerShape shape) {
  wait_pointer_ = shape == PointerShape::kHourglass;
  for (auto& s : seats_) ApplyCursor(*s);
}

}  // namespace ui::wayland
