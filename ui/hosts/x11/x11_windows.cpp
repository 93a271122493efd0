// The host's windows. A borderless form (the saver) is an override-redirect window over the whole
// screen: no window manager places, frames or restacks it, so it covers every monitor (an EWMH
// fullscreen window is held to one monitor), it behaves the same with and without a window
// manager, and keeping it above others is the host's own job (x11_grab.cpp), as XScreenSaver
// does it. Its background is black, so mapping it is its first frame. A framed form is an
// ordinary managed window whose client area is the form's, placed by its frame's corner
// (NorthWest gravity), fixed in size, with the Motif hints for a dialog frame and its icon; the
// layer's message box is one too, a modal dialog transient for the window it belongs to. In hack
// mode the saver's window is the one handed over. Each window's client area is a ServerTarget.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ui/image.h"
#include "ui/layer/paint.h"
#include "ui/hosts/x11/x11_host.h"
#include "ui/hosts/x11/x11_reply.h"

namespace ui::x11 {
namespace {

constexpr std::uint32_t kWindowEvents = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                        XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                        XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_VISIBILITY_CHANGE;

void SetProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, int format,
                 std::size_t count, const void* data) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, static_cast<std::uint8_t>(format),
                      static_cast<std::uint32_t>(count), data);
}

}  // namespace

void X11Host::Raise(xcb_window_t xid) {
  const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
  xcb_configure_window(conn_, xid, XCB_CONFIG_WINDOW_STACK_MODE, above);
}

[[gnu::hot]] X11Host::Window* X11Host::Find(WindowId id) {
  const auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : &it->second;
}

X11Host::Window* X11Host::FindByXid(xcb_window_t xid) {
  const WindowId id = IdByXid(xid);
  return id != kNoWindow ? &windows_.at(id) : nullptr;
}

WindowId X11Host::IdByXid(xcb_window_t xid) const {
  for (const auto& [id, w] : windows_) {
    if (w.xid == xid) return id;
  }
  return kNoWindow;
}

bool X11Host::OpenWindow(WindowId id, const WindowLayout& layout) {
  if (!open_ || windows_.count(id) != 0) return false;
  Window w;
  w.layout = layout;
  if (mode_.hack) {
    // Only the saver draws there; a framed window (the about window) has no place in a hack.
    if (layout.dialog_frame) return false;
    w.xid = mode_.target;
    w.own = false;
    w.width = screen_size_.w;
    w.height = screen_size_.h;
    w.target = std::make_unique<ServerTarget>(*canvas_, w.xid, Size{w.width, w.height});
    windows_.emplace(id, std::move(w));
    return true;
  }
  w.xid = xcb_generate_id(conn_);
  w.managed = layout.dialog_frame;
  const Rect r = layout.dialog_frame ? Rect{layout.outer.x, layout.outer.y, layout.client.w, layout.client.h}
                                     : layout.outer;
  w.width = std::max(1, r.w);
  w.height = std::max(1, r.h);
  // Attributes in the order of their mask bits.
  const std::uint32_t background = PixelValue(format_, layout.dialog_frame ? kLightGrey : kBlack);
  const std::uint32_t values[] = {background,    0,         layout.dialog_frame ? 0u : 1u,
                                  kWindowEvents, colormap_, CurrentCursor()};
  xcb_create_window(conn_, depth_, w.xid, screen_->root, static_cast<std::int16_t>(r.x),
                    static_cast<std::int16_t>(r.y), static_cast<std::uint16_t>(w.width),
                    static_cast<std::uint16_t>(w.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_,
                    XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                        XCB_CW_COLORMAP | XCB_CW_CURSOR,
                    values);
  w.target = std::make_unique<ServerTarget>(*canvas_, w.xid, Size{w.width, w.height});
  const xcb_window_t xid = w.xid;
  windows_.emplace(id, std::move(w));
  ApplyWindowProperties(windows_.at(id));
  if (layout.role == WindowRole::kMessageBox) {
    // Transient for its owner, so that the window manager keeps it above that one and moves them
    // together; modal, so that it says so.
    if (const Window* owner = Find(layout.owner); owner != nullptr) {
      SetProperty(conn_, xid, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner->xid);
    }
    const xcb_atom_t type = Atom(AtomId::kNetWmWindowTypeDialog);
    SetProperty(conn_, xid, Atom(AtomId::kNetWmWindowType), XCB_ATOM_ATOM, 32, 1, &type);
    const xcb_atom_t states[] = {Atom(AtomId::kNetWmStateModal), Atom(AtomId::kNetWmStateAbove)};
    SetProperty(conn_, xid, Atom(AtomId::kNetWmState), XCB_ATOM_ATOM, 32, 2, states);
  }
  return true;
}

// Names, the process id (by which desktop tools find a program's windows), the frame and size
// hints and the icon.
void X11Host::ApplyWindowProperties(const Window& w) {
  const WindowLayout& l = w.layout;
  SetProperty(conn_, w.xid, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, l.title.size(), l.title.data());
  SetProperty(conn_, w.xid, Atom(AtomId::kNetWmName), Atom(AtomId::kUtf8String), 8, l.title.size(), l.title.data());
  // Instance and class, each ended by a zero byte.
  const std::string wm_class = program_.name + '\0' + program_.window_class + '\0';
  SetProperty(conn_, w.xid, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wm_class.size(), wm_class.data());
  const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
  SetProperty(conn_, w.xid, Atom(AtomId::kNetWmPid), XCB_ATOM_CARDINAL, 32, 1, &pid);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    SetProperty(conn_, w.xid, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, std::strlen(host), host);
  }
  if (!w.managed) {
    // A full-screen window that a compositor need not redirect.
    const std::uint32_t bypass = 1;
    SetProperty(conn_, w.xid, Atom(AtomId::kNetWmBypassCompositor), XCB_ATOM_CARDINAL, 32, 1, &bypass);
    return;
  }
  const xcb_atom_t protocols[] = {Atom(AtomId::kWmDeleteWindow)};
  SetProperty(conn_, w.xid, Atom(AtomId::kWmProtocols), XCB_ATOM_ATOM, 32, 1, protocols);
  if (l.role == WindowRole::kForm) {
    const xcb_atom_t type = Atom(AtomId::kNetWmWindowTypeNormal);
    SetProperty(conn_, w.xid, Atom(AtomId::kNetWmWindowType), XCB_ATOM_ATOM, 32, 1, &type);
  }
  // WM_HINTS: takes input, starts in the normal state.
  const std::uint32_t wm_hints[9] = {1 | 2, 1, 1, 0, 0, 0, 0, 0, 0};
  SetProperty(conn_, w.xid, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, wm_hints);
  // WM_NORMAL_HINTS: the program's position (the frame's corner, NorthWest gravity) and one size,
  // both its minimum and maximum, so that it cannot be resized.
  constexpr std::uint32_t kUsPosition = 1, kPPosition = 4, kPSize = 8, kPMinSize = 16, kPMaxSize = 32,
                          kPWinGravity = 512, kNorthWest = 1;
  const auto x = static_cast<std::uint32_t>(l.outer.x), y = static_cast<std::uint32_t>(l.outer.y);
  const auto cw = static_cast<std::uint32_t>(w.width), ch = static_cast<std::uint32_t>(w.height);
  const std::uint32_t size_hints[18] = {
      kUsPosition | kPPosition | kPSize | kPMinSize | kPMaxSize | kPWinGravity,
      x,
      y,
      cw,
      ch,
      cw,
      ch,
      cw,
      ch,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      kNorthWest};
  SetProperty(conn_, w.xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, size_hints);
  // A fixed dialog frame: title and border, moving only; no menu and no size buttons.
  constexpr std::uint32_t kFunctionsAndDecorations = 1 | 2, kMoveOnly = 4, kBorderAndTitle = 2 | 8;
  const std::uint32_t motif[5] = {kFunctionsAndDecorations, kMoveOnly, kBorderAndTitle, 0, 0};
  SetProperty(conn_, w.xid, Atom(AtomId::kMotifWmHints), Atom(AtomId::kMotifWmHints), 32, 5, motif);
  if (const Image* icon = l.icon; icon != nullptr && icon->width > 0 && icon->height > 0) {
    std::vector<std::uint32_t> data{static_cast<std::uint32_t>(icon->width),
                                    static_cast<std::uint32_t>(icon->height)};
    const std::vector<std::uint32_t> argb = ImageToArgb(*icon);
    data.insert(data.end(), argb.begin(), argb.end());
    SetProperty(conn_, w.xid, Atom(AtomId::kNetWmIcon), XCB_ATOM_CARDINAL, 32, data.size(), data.data());
  }
}

void X11Host::RemoveWindow(WindowId id) {
  Window* w = Find(id);
  if (w == nullptr) return;
  if (modal_ == id) {
    HandOver();
    EndYield(false);
    modal_ = kNoWindow;
  }
  if (w->own && w->layout.role == WindowRole::kMessageBox) FocusOwnerOf(*w);
  if (w->own) xcb_destroy_window(conn_, w->xid);
  if (focus_on_map_ == w->xid) focus_on_map_ = XCB_NONE;
  windows_.erase(id);
}

// A message box that has the focus hands it to the window it belongs to as it goes: without a
// window manager X would move it to the pointer's window instead; with one, this agrees.
void X11Host::FocusOwnerOf(const Window& box) {
  const Window* owner = Find(box.layout.owner);
  if (owner == nullptr || !owner->visible) return;
  auto focus = Own(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
  if (!focus || focus->focus != box.xid) return;
  xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, owner->xid, XCB_CURRENT_TIME);
}

void X11Host::DestroyAllWindows() {
  for (auto& [id, w] : windows_) {
    if (w.own) xcb_destroy_window(conn_, w.xid);
  }
  windows_.clear();
}

void X11Host::SetWindowLayout(WindowId id, const WindowLayout& layout) {
  Window* w = Find(id);
  if (w == nullptr) return;
  const WindowLayout old = w->layout;
  w->layout = layout;
  if (!w->own) {
    // The handed window's size is the screen's; the layer follows it (kScreenChanged).
    w->width = screen_size_.w;
    w->height = screen_size_.h;
    w->target->SetExtent({w->width, w->height});
    return;
  }
  const Rect r =
      w->managed ? Rect{layout.outer.x, layout.outer.y, layout.client.w, layout.client.h} : layout.outer;
  const Rect was = w->managed ? Rect{old.outer.x, old.outer.y, old.client.w, old.client.h} : old.outer;
  w->width = std::max(1, r.w);
  w->height = std::max(1, r.h);
  w->target->SetExtent({w->width, w->height});
  if (layout.title != old.title || layout.icon != old.icon ||
      (w->managed && (r.w != was.w || r.h != was.h))) {
    ApplyWindowProperties(*w);
  }
  if (r == was) return;
  const std::uint32_t values[] = {static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y),
                                  static_cast<std::uint32_t>(w->width),
                                  static_cast<std::uint32_t>(w->height)};
  xcb_configure_window(
      conn_, w->xid,
      XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
}

void X11Host::SetWindowVisible(WindowId id, bool visible) {
  Window* w = Find(id);
  if (w == nullptr || w->visible == visible) return;
  w->visible = visible;
  if (!w->own) {
    // The handed window is always shown; "showing" it is drawing its first frame.
    if (visible) {
      InputEvent expose;
      expose.kind = InputEvent::Kind::kExpose;
      expose.window = id;
      Push(expose);
    }
    return;
  }
  if (visible) {
    xcb_map_window(conn_, w->xid);
    Raise(w->xid);
    if (w->managed) focus_on_map_ = w->xid;
    if (modal_ == id) TakeInput();
  } else {
    if (modal_ == id) {
      HandOver();
      EndYield(false);
    }
    xcb_unmap_window(conn_, w->xid);
    // ICCCM: a managed window is withdrawn by telling the root as well.
    if (w->managed) {
      xcb_unmap_notify_event_t ev{};
      ev.response_type = XCB_UNMAP_NOTIFY;
      ev.event = screen_->root;
      ev.window = w->xid;
      xcb_send_event(conn_, 0, screen_->root,
                     XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                     reinterpret_cast<const char*>(&ev));
    }
  }
}

// A managed window asks for the window manager's always-on-top state: in its _NET_WM_STATE
// before it is mapped, and through the root afterwards.
void X11Host::SetTopmost(WindowId id) {
  Window* w = Find(id);
  if (w == nullptr || !w->own) return;
  w->topmost = true;
  if (!w->managed) {
    Raise(w->xid);
    return;
  }
  SetAbove(*w);
}

void X11Host::SetAbove(const Window& w) {
  const xcb_atom_t state = Atom(AtomId::kNetWmStateAbove);
  if (w.layout.role == WindowRole::kForm) {
    SetProperty(conn_, w.xid, Atom(AtomId::kNetWmState), XCB_ATOM_ATOM, 32, 1, &state);
  }
  if (!w.visible) return;
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = w.xid;
  ev.type = Atom(AtomId::kNetWmState);
  ev.data.data32[0] = 1;  // add
  ev.data.data32[1] = state;
  ev.data.data32[3] = 1;  // from an application
  xcb_send_event(conn_, 0, screen_->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
  Raise(w.xid);
}

// The screen changed size or monitors: the layer asks again and lays its maximized forms out anew
// (SetWindowLayout), which resizes the saver's window to cover the new screen.
void X11Host::ScreenChanged() {
  InputEvent changed;
  changed.kind = InputEvent::Kind::kScreenChanged;
  Push(changed);
}

[[gnu::hot]] DrawTarget& X11Host::WindowTarget(WindowId id) {
  Window* w = Find(id);
  return w != nullptr ? static_cast<DrawTarget&>(*w->target) : null_target_;
}

// Drawing went to the server as it was done; only the requests still in the buffer go out now.
// No round trip: a tick costs one flush, never a wait for the server.
[[gnu::hot]] void X11Host::ShowDrawn(WindowId id, const Rect& dirty) {
  (void)id, (void)dirty;
  if (conn_ != nullptr) xcb_flush(conn_);
}

}  // namespace ui::x11
