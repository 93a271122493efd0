// The desktop host's life cycle: the connection and the screen DISPLAY names, the visual the
// pixels are written in, the atoms, the clock and the one wait of the loop (poll on the X
// connection and the signal descriptor, until the next deadline).
#include "ui/x11/x11_host.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ui/x11/x11_reply.h"

namespace ui::x11 {
namespace {

std::int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

constexpr const char* kAtomNames[] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_TAKE_FOCUS",
    "UTF8_STRING",
    "MANAGER",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_ICON",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_BYPASS_COMPOSITOR",
    "_MOTIF_WM_HINTS",
    "_NET_ACTIVE_WINDOW",
    "WM_CLIENT_LEADER",
};

}  // namespace

X11Host::X11Host(ProgramInfo program, HostMode mode) : program_(std::move(program)), mode_(mode) {
  sound_.SetDataFolder(program_.name);
}

X11Host::~X11Host() { Close(); }

xcb_atom_t X11Host::Atom(const char* name) const {
  const auto it = atoms_.find(name);
  return it == atoms_.end() ? xcb_atom_t{XCB_ATOM_NONE} : it->second;
}

bool X11Host::Open(std::string& error) {
  if (open_) return true;
  start_ns_ = MonotonicNs();
  if (!WatchSignals(error)) return false;
  if (!Connect(error)) return false;
  InternAtoms();
  if (mode_.hack) {
    const xcb_window_t target = mode_.target != XCB_NONE ? mode_.target : screen_->root;
    auto geo = Own(xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, target), nullptr));
    auto attrs =
        Own(xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, target), nullptr));
    if (!geo || !attrs) {
      error = "there is no window " + std::to_string(target) + " on the display to draw in";
      return false;
    }
    mode_.target = target;
    screen_size_ = {geo->width, geo->height};
    visual_ = attrs->visual;
    depth_ = geo->depth;
    colormap_ = attrs->colormap;
  }
  if (!PickVisual(error)) return false;
  if (!SetUpKeyboard(error)) return false;

  canvas_ = std::make_unique<ServerCanvas>(conn_, setup_, screen_->root, depth_, format_);

  const std::uint32_t helper_events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
  helper_ = xcb_generate_id(conn_);
  xcb_create_window(conn_, XCB_COPY_FROM_PARENT, helper_, screen_->root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, helper_events);

  if (!mode_.hack) {
    TakeSelection();
    if (another_copy_) {
      open_ = true;  // so that Close tidies up; the program ends at once
      return true;
    }
    ReadMonitors();
    // The root's size changes with the screen (and tells us through its ConfigureNotify even
    // without RandR); windows mapped or restacked above ours are seen on the root too.
    const std::uint32_t root_events[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                         XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_change_window_attributes(conn_, screen_->root, XCB_CW_EVENT_MASK, root_events);
    MakeCursors();
  } else {
    // Only its size and its going away matter; exposures repaint. Other clients (the daemon)
    // select the same events on it, which X allows for these.
    const std::uint32_t target_events[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
    xcb_change_window_attributes(conn_, mode_.target, XCB_CW_EVENT_MASK, target_events);
    primary_ = {0, 0, screen_size_.w, screen_size_.h};
  }
  xcb_flush(conn_);
  if (xcb_connection_has_error(conn_) != 0) {
    error = "the X server closed the connection while the program started";
    return false;
  }
  open_ = true;
  return true;
}

bool X11Host::Connect(std::string& error) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == 0) {
    error = "DISPLAY is not set";
    return false;
  }
  conn_ = xcb_connect(nullptr, &screen_number_);
  if (conn_ == nullptr || xcb_connection_has_error(conn_) != 0) {
    error = std::string("no X server answers at DISPLAY=") + display;
    if (conn_ != nullptr) xcb_disconnect(conn_);
    conn_ = nullptr;
    return false;
  }
  setup_ = xcb_get_setup(conn_);
  // DISPLAY=:N.1 names the second screen: the saver opens there, not on the first.
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup_);
  for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i) {
    if (i == screen_number_) screen_ = it.data;
  }
  if (screen_ == nullptr) {
    error = std::string("the X server at DISPLAY=") + display + " has no screen " +
            std::to_string(screen_number_);
    return false;
  }
  screen_size_ = {screen_->width_in_pixels, screen_->height_in_pixels};
  primary_ = {0, 0, screen_size_.w, screen_size_.h};
  return true;
}

// TrueColor only: the layer's pixels are 24-bit colours, and a TrueColor visual shows each one
// as the nearest colour its depth has, with no colour table to run out of. A 24-bit visual is
// taken when the screen has one, whatever the root's depth; else the root's own (16 or 15 bits);
// a 32-bit visual only when it is the root's, since elsewhere its top byte is alpha to a
// compositor. A screen with none (8-bit PseudoColor) gets a clear refusal instead of a black
// window.
bool X11Host::PickVisual(std::string& error) {
  const xcb_visualtype_t* chosen = nullptr;
  std::uint8_t chosen_depth = 0;
  const xcb_visualid_t wanted = mode_.hack ? visual_ : XCB_NONE;
  int best_rank = INT_MAX;
  for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem > 0; xcb_depth_next(&d)) {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
      const xcb_visualtype_t* vt = v.data;
      if (wanted != XCB_NONE) {
        if (vt->visual_id == wanted) chosen = vt, chosen_depth = d.data->depth;
        continue;
      }
      if (vt->_class != XCB_VISUAL_CLASS_TRUE_COLOR || d.data->depth < 15) continue;
      const bool is_root = vt->visual_id == screen_->root_visual;
      int rank = INT_MAX;
      if (d.data->depth == 24)
        rank = is_root ? 0 : 1;
      else if (is_root)
        rank = 2;
      else if (d.data->depth != 32)
        rank = 3;
      if (rank < best_rank) best_rank = rank, chosen = vt, chosen_depth = d.data->depth;
    }
  }
  if (chosen == nullptr || chosen->_class != XCB_VISUAL_CLASS_TRUE_COLOR) {
    error = "the X screen has no TrueColor visual of 15 bits or more (the root's is " +
            std::to_string(screen_->root_depth) + " bits); " + program_.name + " draws in true colour only";
    return false;
  }
  visual_ = chosen->visual_id;
  depth_ = chosen_depth;
  format_.red_mask = chosen->red_mask;
  format_.green_mask = chosen->green_mask;
  format_.blue_mask = chosen->blue_mask;
  format_.msb_first = setup_->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  const std::uint32_t depth_bits = depth_ >= 32 ? 0xFFFFFFFFu : (1u << depth_) - 1;
  format_.opaque_bits = depth_bits & ~(chosen->red_mask | chosen->green_mask | chosen->blue_mask);
  format_.bits_per_pixel = 0;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup_); f.rem > 0; xcb_format_next(&f)) {
    if (f.data->depth == depth_) {
      format_.bits_per_pixel = f.data->bits_per_pixel;
      format_.scanline_pad_bits = f.data->scanline_pad;
    }
  }
  if (!Supported(format_)) {
    error = "the X screen's " + std::to_string(depth_) + "-bit visual stores " +
            std::to_string(format_.bits_per_pixel) + " bits a pixel, which " + program_.name + " cannot write";
    return false;
  }
  if (mode_.hack) return true;  // the handed window's colormap is its owner's
  if (visual_ == screen_->root_visual) {
    colormap_ = screen_->default_colormap;
  } else {
    colormap_ = xcb_generate_id(conn_);
    xcb_create_colormap(conn_, XCB_COLORMAP_ALLOC_NONE, colormap_, screen_->root, visual_);
    own_colormap_ = true;
  }
  return true;
}

void X11Host::InternAtoms() {
  std::vector<xcb_intern_atom_cookie_t> cookies;
  std::vector<std::string> names(std::begin(kAtomNames), std::end(kAtomNames));
  // The program's own: the single-copy selection and the property its timestamps come from.
  names.push_back(program_.single_copy_key + "_S" + std::to_string(screen_number_));
  names.push_back(program_.single_copy_key + "_TIMESTAMP");
  for (const std::string& name : names) {
    cookies.push_back(xcb_intern_atom(conn_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto reply = Own(xcb_intern_atom_reply(conn_, cookies[i], nullptr));
    atoms_[names[i]] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
}

// A server timestamp, as ICCCM asks for selections and focus: a zero-length append to a
// property of the helper window, whose PropertyNotify carries the server's time. Events that
// come meanwhile are kept for the loop.
xcb_timestamp_t X11Host::ServerTime() {
  const xcb_atom_t timestamp_atom = Atom((program_.single_copy_key + "_TIMESTAMP").c_str());
  xcb_change_property(conn_, XCB_PROP_MODE_APPEND, helper_, timestamp_atom, XCB_ATOM_INTEGER, 32,
                      0, nullptr);
  xcb_flush(conn_);
  while (xcb_generic_event_t* ev = xcb_wait_for_event(conn_)) {
    const auto* pe = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
    if ((ev->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && pe->window == helper_) {
      const xcb_timestamp_t t = pe->time;
      std::free(ev);
      return t;
    }
    HandleEvent(ev);
    std::free(ev);
  }
  return XCB_CURRENT_TIME;
}

void X11Host::Close() {
  if (conn_ != nullptr) {
    // Drawn on the desktop's own root window: its background comes back, and whoever draws on
    // it (a desktop's icons) is asked to repaint.
    if (mode_.hack && screen_ != nullptr && mode_.target == screen_->root) {
      xcb_clear_area(conn_, 1, screen_->root, 0, 0, 0, 0);
    }
    ReleaseInput();
    modal_ = kNoWindow;
    sound_.Stop();
    DestroyAllWindows();
    for (xcb_cursor_t* c : {&blank_cursor_, &arrow_cursor_, &wait_cursor_}) {
      if (*c != XCB_NONE) xcb_free_cursor(conn_, *c);
      *c = XCB_NONE;
    }
    canvas_.reset();
    if (own_colormap_) xcb_free_colormap(conn_, colormap_);
    own_colormap_ = false;
    if (helper_ != XCB_NONE) xcb_destroy_window(conn_, helper_);
    helper_ = XCB_NONE;
    FreeKeyboard();
    // Waits until the server has done all of it, so that nothing of ours is left on the screen
    // when the process is gone.
    auto focus = Own(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
    xcb_disconnect(conn_);
    conn_ = nullptr;
  }
  sound_.Stop();
  if (signal_fd_ >= 0) close(signal_fd_);
  signal_fd_ = -1;
  open_ = false;
}

std::int64_t X11Host::NowMs() { return (MonotonicNs() - start_ns_) / 1000000; }

void X11Host::WaitForWork(std::optional<std::int64_t> deadline_ms) {
  if (!open_ || conn_ == nullptr || !pending_.empty()) return;
  // Events already read off the socket (while waiting for a reply) would not wake poll.
  while (xcb_generic_event_t* ev = xcb_poll_for_queued_event(conn_)) {
    HandleEvent(ev);
    std::free(ev);
  }
  if (!pending_.empty() || xcb_connection_has_error(conn_) != 0) return;
  if (const auto retry = KeepingDeadline(); retry && (!deadline_ms || *retry < *deadline_ms)) {
    deadline_ms = retry;
  }
  int timeout = -1;
  if (deadline_ms) {
    const std::int64_t remaining = *deadline_ms - NowMs();
    if (remaining <= 0) return;
    timeout = static_cast<int>(std::min<std::int64_t>(remaining, INT_MAX));
  }
  xcb_flush(conn_);
  pollfd fds[2] = {{xcb_get_file_descriptor(conn_), POLLIN, 0}, {signal_fd_, POLLIN, 0}};
  poll(fds, signal_fd_ >= 0 ? 2 : 1, timeout);
}

std::optional<InputEvent> X11Host::NextInput() {
  if (!open_ || conn_ == nullptr) return std::nullopt;
  if (DrainSignals()) {
    InputEvent quit;
    quit.kind = InputEvent::Kind::kQuit;
    pending_.push_front(quit);
  }
  KeepInputIfDue();
  while (pending_.empty()) {
    xcb_generic_event_t* ev = xcb_poll_for_event(conn_);
    if (ev == nullptr) break;
    HandleEvent(ev);
    std::free(ev);
  }
  // The server gone (or the connection broken) ends the program like a stop signal.
  if (pending_.empty() && xcb_connection_has_error(conn_) != 0) {
    InputEvent quit;
    quit.kind = InputEvent::Kind::kQuit;
    return quit;
  }
  if (pending_.empty()) return std::nullopt;
  const InputEvent ev = pending_.front();
  pending_.pop_front();
  return ev;
}

Size X11Host::ScreenSize() { return screen_size_; }

Rect X11Host::PrimaryArea() { return primary_; }

}  // namespace ui::x11
