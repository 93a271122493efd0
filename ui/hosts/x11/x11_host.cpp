// The desktop host's life cycle: the connection and the screen DISPLAY names, the visual the
// pixels are written in, the atoms, the clock and the one wait of the loop (poll on the X
// connection and the signal descriptor, until the next deadline).
#include "ui/hosts/x11/x11_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ui/kit/desktop/desktop_signals.h"
#include "ui/kit/wait_timeout.h"
#include "ui/hosts/x11/x11_reply.h"

namespace ui::x11 {
namespace {


}  // namespace

X11Host::X11Host(ProgramInfo program, HostMode mode) : DesktopHost(std::move(program)), mode_(mode) {}

X11Host::~X11Host() { Close(); }

xcb_atom_t X11Host::Atom(AtomId id) const { return atoms_[static_cast<std::size_t>(id)]; }

bool X11Host::Open(std::string& error) {
  if (open_) return true;
  StartClock();
  if (!WatchSignals(error)) return false;
  if (!Connect(error)) return false;
  InternAtoms();
  if (mode_.hack) {
    const xcb_window_t target = mode_.target != XCB_NONE ? mode_.target : screen_->root;
    auto geo = Own(xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, target), nullptr));
    auto attrs =
        Own(xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, target), nullptr));
    if (!geo || !attrs) {
      char id[16];
      std::snprintf(id, sizeof id, "0x%x", static_cast<unsigned>(target));
      // A drawable that is no window (a pixmap) still has a geometry.
      error = geo ? std::string(id) + " is not a window (it is a pixmap)"
                  : "there is no window " + std::string(id) + " on the display to draw in";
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
    NoteFocus();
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

// Why xcb_connect failed, in the user's terms. XCB says only "connection error" for a socket
// that could not be made, so a process out of file descriptors is told apart by trying to open one.
std::string X11Host::ConnectError(int code, const char* display) const {
  const std::string at = std::string("DISPLAY=") + display;
  switch (code) {
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "cannot open the display: the X server at " + at + " has no screen " +
             std::to_string(screen_number_);
    case XCB_CONN_CLOSED_PARSE_ERR:
      return "cannot open the display: " + at + " is not a display name (:0, :0.1, host:0)";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
      return "out of memory";
    default:
      break;
  }
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int open_errno = errno;
  if (fd >= 0) close(fd);
  if (fd < 0 && (open_errno == EMFILE || open_errno == ENFILE)) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    return "too few file descriptors to connect to the X server (the limit of open files, ulimit -n, is " +
           std::to_string(limit.rlim_cur) + ")";
  }
  return "cannot open the display: no X server answers at " + at;
}

std::string X11Host::LostConnection() const {
  if (!connection_lost_) return {};
  const char* display = std::getenv("DISPLAY");
  return std::string("the X server at DISPLAY=") + (display != nullptr ? display : "") + " went away";
}

bool X11Host::Connect(std::string& error) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == 0) {
    error = "cannot open the display: DISPLAY is not set";
    return false;
  }
  conn_ = xcb_connect(nullptr, &screen_number_);
  if (const int code = conn_ == nullptr ? XCB_CONN_ERROR : xcb_connection_has_error(conn_); code != 0) {
    error = ConnectError(code, display);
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
    error = std::string("cannot open the display: the X server at DISPLAY=") + display + " has no screen " +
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
  std::array<xcb_intern_atom_cookie_t, kAtomCount> cookies{};
  for (std::size_t i = 0; i < kAtomCount; ++i) {
    // The program's own (the single-copy selection, the timestamp property) carry its key.
    const auto id = static_cast<AtomId>(i);
    std::string name = kAtomNames[i];
    if (id == AtomId::kSingleCopy) name = program_.single_copy_key + name + std::to_string(screen_number_);
    if (id == AtomId::kTimestamp || id == AtomId::kSince || id == AtomId::kElder) {
      name = program_.single_copy_key + name;
    }
    cookies[i] = xcb_intern_atom(conn_, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
  }
  for (std::size_t i = 0; i < kAtomCount; ++i) {
    auto reply = Own(xcb_intern_atom_reply(conn_, cookies[i], nullptr));
    atoms_[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
}

// A server timestamp, as ICCCM asks for selections and focus: a zero-length append to a
// property of the helper window, whose PropertyNotify carries the server's time. Events that
// come meanwhile are kept for the loop.
xcb_timestamp_t X11Host::ServerTime() {
  xcb_change_property(conn_, XCB_PROP_MODE_APPEND, helper_, Atom(AtomId::kTimestamp), XCB_ATOM_INTEGER, 32,
                      0, nullptr);
  xcb_flush(conn_);
  while (xcb_generic_event_t* ev = xcb_wait_for_event(conn_)) {
    const auto* pe = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
    // The server's own notice: one another client sent would carry a time of its choosing.
    if (ev->response_type == XCB_PROPERTY_NOTIFY && pe->window == helper_) {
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
    GiveFocusBack();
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
  StopWatchingSignals();
  open_ = false;
}


// After a poll() that ended in its time-out nothing is read: neither the signal descriptor nor
// the X connection is looked at until poll() says it is readable, so a tick makes no system call
// that finds nothing. A turn that did not wait looks at both, so nothing waits behind busy work.
[[gnu::hot]] void X11Host::WaitForWork(std::optional<std::int64_t> deadline_ms) {
  x_readable_ = signals_readable_ = true;
  if (!open_ || conn_ == nullptr || !pending_.empty()) return;
  // Events already read off the socket (while waiting for a reply) would not wake poll.
  while (xcb_generic_event_t* ev = xcb_poll_for_queued_event(conn_)) {
    HandleEvent(ev);
    std::free(ev);
  }
  // The selection lost is taken back before sleeping: a copy started meanwhile would find none.
  if (selection_lost_) RetakeSelection();
  if (!pending_.empty() || xcb_connection_has_error(conn_) != 0) return;
  if (const auto retry = KeepingDeadline(); retry && (!deadline_ms || *retry < *deadline_ms)) {
    deadline_ms = retry;
  }
  const std::int64_t timeout = WaitTimeoutMs(deadline_ms, NowMs(), INT_MAX);
  if (timeout == 0) return;
  xcb_flush(conn_);
  pollfd fds[2] = {{xcb_get_file_descriptor(conn_), POLLIN, 0}, {signal_fd_, POLLIN, 0}};
  const int ready = poll(fds, signal_fd_ >= 0 ? 2 : 1, static_cast<int>(timeout));  // kWaitForever is poll's -1
  if (ready == 0) {
    x_readable_ = signals_readable_ = false;
  } else if (ready > 0) {
    x_readable_ = fds[0].revents != 0;
    signals_readable_ = signal_fd_ >= 0 && fds[1].revents != 0;
  }
}

[[gnu::hot]] std::optional<InputEvent> X11Host::NextInput() {
  if (!open_ || conn_ == nullptr) return std::nullopt;
  if (signals_readable_) {
    signals_readable_ = false;
    if (DrainSignals()) {
      const InputEvent quit = desktop::QuitEvent();
      pending_.push_front(quit);
    }
  }
  KeepInputIfDue();
  // The socket is read once a wake; later looks take only what replies brought along.
  while (pending_.empty()) {
    xcb_generic_event_t* ev = x_readable_ ? xcb_poll_for_event(conn_) : xcb_poll_for_queued_event(conn_);
    x_readable_ = false;
    if (ev == nullptr) break;
    HandleEvent(ev);
    std::free(ev);
  }
  if (selection_lost_) RetakeSelection();
  // The server gone (or the connection broken) ends the program like a stop signal, but as a
  // failure (LostConnection).
  if (pending_.empty() && xcb_connection_has_error(conn_) != 0) {
    connection_lost_ = true;
    const InputEvent quit = desktop::QuitEvent();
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
