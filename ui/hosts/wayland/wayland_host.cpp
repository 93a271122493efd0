// The Wayland host's life cycle: the connection WAYLAND_DISPLAY names, the globals bound in one
// registry listener (and dropped when the compositor takes them away), the clock and the one wait
// of the loop (poll on the display and the signal descriptor, until the next deadline).
#include "ui/hosts/wayland/wayland_host.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "ui/kit/desktop/desktop_signals.h"
#include "ui/kit/text_baked.h"
#include "ui/hosts/wayland/wayland_lock.h"
#include "ui/hosts/wayland/wayland_protocols.h"

namespace ui::wayland {
namespace {

template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// From version 3 on the compositor keeps an output's resource until the client releases it: an
// unplugged output would otherwise linger on its side for as long as the program runs.
void ReleaseOutput(wl_output* output, zxdg_output_v1* xdg) {
  if (xdg != nullptr) zxdg_output_v1_destroy(xdg);
  if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output);
  } else {
    wl_output_destroy(output);
  }
}

// What libwayland would print on stderr, kept instead: the host says what went wrong in one line
// of its own, with this text where it has nothing better (a protocol error's interface and
// message). One host a process, so one place.
std::string& LastWaylandLog() {
  static std::string text;
  return text;
}

void KeepWaylandLog(const char* format, va_list args) {
  char line[1024];
  std::vsnprintf(line, sizeof line, format, args);
  std::string& text = LastWaylandLog();
  text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
}

}  // namespace

WaylandHost::WaylandHost(ProgramInfo program) : DesktopHost(std::move(program)) {}

WaylandHost::~WaylandHost() { Close(); }

bool WaylandHost::Open(std::string& error) {
  if (open_) return true;
  StartClock();
  const char* name = std::getenv("WAYLAND_DISPLAY");
  socket_path_ = SocketPathFor(std::getenv("XDG_RUNTIME_DIR"), name, error);
  if (socket_path_.empty()) return false;
  display_name_ = name;
  if (!WatchSignals(error)) return false;
  wl_log_set_handler_client(KeepWaylandLog);
  display_ = wl_display_connect(socket_path_.c_str());
  if (display_ == nullptr) {
    const int err = errno;
    no_compositor_ = err == ENOENT || err == ECONNREFUSED;
    const std::string where = "WAYLAND_DISPLAY=" + display_name_ +
                              (display_name_ == socket_path_ ? std::string() : " (" + socket_path_ + ")");
    if (err == ENOENT) {
      error = "no Wayland compositor at " + where + ": there is no such socket";
    } else {
      error = "no Wayland compositor answers at " + where + ": " + std::strerror(err);
    }
    return false;
  }
  TakeLock();
  if (another_copy_) {
    open_ = true;  // so that Close tidies up; the program ends at once
    return true;
  }
  xkb_context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  registry_ = wl_display_get_registry(display_);
  static const wl_registry_listener kRegistry = {
      [](void* data, wl_registry* registry, std::uint32_t id, const char* interface, std::uint32_t version) {
        static_cast<WaylandHost*>(data)->BindGlobal(registry, id, interface, version);
      },
      [](void* data, wl_registry*, std::uint32_t id) { static_cast<WaylandHost*>(data)->RemoveGlobal(id); },
  };
  wl_registry_add_listener(registry_, &kRegistry, this);
  // The globals, then what the outputs and seats say of themselves.
  if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
    NoteLost();
    error = lost_;
    lost_.clear();
    return false;
  }
  if (compositor_ == nullptr || shm_ == nullptr) {
    error = "the Wayland compositor offers no wl_compositor or wl_shm";
    return false;
  }
  if (wm_base_ == nullptr) {
    error = "the Wayland compositor offers no xdg_wm_base (xdg-shell) for windows";
    return false;
  }
  ReadScreen();
  cursor_theme_ = wl_cursor_theme_load(nullptr, 24, shm_);
  cursor_surface_ = wl_compositor_create_surface(compositor_);
  open_ = true;
  return true;
}

void WaylandHost::BindGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                             std::uint32_t version) {
  const std::string_view iface = interface;
  if (iface == wl_compositor_interface.name) {
    compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  } else if (iface == wl_shm_interface.name) {
    shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (iface == xdg_wm_base_interface.name) {
    wm_base_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
    static const xdg_wm_base_listener kPing = {
        [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
    };
    xdg_wm_base_add_listener(wm_base_, &kPing, this);
  } else if (iface == zwlr_layer_shell_v1_interface.name) {
    layer_shell_ = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 4);
  } else if (iface == xdg_activation_v1_interface.name) {
    activation_ = Bind<xdg_activation_v1>(registry, name, &xdg_activation_v1_interface, version, 1);
  } else if (iface == wp_viewporter_interface.name) {
    viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (iface == zxdg_decoration_manager_v1_interface.name) {
    decoration_manager_ =
        Bind<zxdg_decoration_manager_v1>(registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
  } else if (iface == zxdg_output_manager_v1_interface.name) {
    output_manager_ =
        Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 3);
    for (auto& o : outputs_) WatchOutput(*o);
  } else if (iface == wl_output_interface.name) {
    AddOutput(name, Bind<wl_output>(registry, name, &wl_output_interface, version, 3));
  } else if (iface == wl_seat_interface.name) {
    AddSeat(name, Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5));
  }
}

void WaylandHost::RemoveGlobal(std::uint32_t name) {
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    if (outputs_[i]->name != name) continue;
    Output* gone = outputs_[i].get();
    for (std::size_t k = 0; k < leaving_.size();) {
      if (leaving_[k]->output == gone) {
        DestroyPane(*leaving_[k]);
        leaving_.erase(leaving_.begin() + static_cast<std::ptrdiff_t>(k));
      } else {
        ++k;
      }
    }
    for (auto& [id, w] : windows_) {
      for (std::size_t k = 0; k < w.panes.size();) {
        if (w.panes[k]->output == gone) {
          DestroyPane(*w.panes[k]);
          w.panes.erase(w.panes.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
          ++k;
        }
      }
    }
    ReleaseOutput(gone->output, gone->xdg);
    outputs_.erase(outputs_.begin() + static_cast<std::ptrdiff_t>(i));
    ScreenChanged();
    return;
  }
  for (std::size_t i = 0; i < seats_.size(); ++i) {
    if (seats_[i]->name != name) continue;
    FreeSeat(*seats_[i]);
    seats_.erase(seats_.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void WaylandHost::Close() {
  if (display_ != nullptr) {
    sound_.Stop();
    EndHandOver();
    for (auto& [id, w] : windows_) HidePanes(w);
    windows_.clear();
    for (auto& s : seats_) FreeSeat(*s);
    seats_.clear();
    for (auto& o : outputs_) ReleaseOutput(o->output, o->xdg);
    outputs_.clear();
    if (cursor_surface_ != nullptr) wl_surface_destroy(cursor_surface_);
    cursor_surface_ = nullptr;
    if (cursor_theme_ != nullptr) wl_cursor_theme_destroy(cursor_theme_);
    cursor_theme_ = nullptr;
    if (layer_shell_ != nullptr) zwlr_layer_shell_v1_destroy(layer_shell_);
    if (activation_ != nullptr) xdg_activation_v1_destroy(activation_);
    activation_ = nullptr;
    if (decoration_manager_ != nullptr) zxdg_decoration_manager_v1_destroy(decoration_manager_);
    decoration_manager_ = nullptr;
    if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
    viewporter_ = nullptr;
    if (output_manager_ != nullptr) zxdg_output_manager_v1_destroy(output_manager_);
    if (wm_base_ != nullptr) xdg_wm_base_destroy(wm_base_);
    if (shm_ != nullptr) wl_shm_destroy(shm_);
    if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    layer_shell_ = nullptr;
    output_manager_ = nullptr;
    wm_base_ = nullptr;
    shm_ = nullptr;
    compositor_ = nullptr;
    registry_ = nullptr;
    // Waits until the compositor has taken it all, so that nothing of ours is left on the screen
    // when the process is gone.
    wl_display_roundtrip(display_);
    wl_display_disconnect(display_);
    display_ = nullptr;
  }
  if (xkb_context_ != nullptr) xkb_context_unref(xkb_context_);
  xkb_context_ = nullptr;
  sound_.Stop();
  StopWatchingSignals();
  // The lock goes with the descriptor; the file stays, so that no copy ever locks a file that
  // another has just removed.
  if (lock_fd_ >= 0) close(lock_fd_);
  lock_fd_ = -1;
  open_ = false;
}


bool WaylandHost::Dispatch() {
  if (display_ == nullptr) return false;
  bool ok = wl_display_dispatch_pending(display_) >= 0;
  if (ok && wl_display_prepare_read(display_) != 0) {
    ok = wl_display_dispatch_pending(display_) >= 0;
  } else if (ok) {
    wl_display_flush(display_);
    pollfd fd{wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
      ok = wl_display_read_events(display_) >= 0;
    } else {
      wl_display_cancel_read(display_);
    }
    ok = ok && wl_display_dispatch_pending(display_) >= 0;
  }
  ok = ok && wl_display_get_error(display_) == 0;
  if (!ok) NoteLost();
  return ok;
}

void WaylandHost::NoteLost() {
  if (!lost_.empty() || display_ == nullptr) return;
  if (wl_display_get_error(display_) == EPROTO) {
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
    const std::string& said = LastWaylandLog();
    lost_ = "the Wayland compositor ended the connection on a protocol error: " +
            (said.empty() ? std::string(interface != nullptr ? interface->name : "?") + "@" + std::to_string(id) +
                                ": error " + std::to_string(code)
                          : said);
    return;
  }
  lost_ = "the Wayland compositor at WAYLAND_DISPLAY=" + display_name_ + " went away";
}

void WaylandHost::WaitForWork(std::optional<std::int64_t> deadline_ms) {
  if (!open_ || display_ == nullptr || !pending_.empty() || focus_lost_ || hand_over_done_) return;
  if (wl_display_dispatch_pending(display_) < 0 || !pending_.empty() || hand_over_done_) return;
  if (!leaving_.empty() && (!deadline_ms || leaving_until_ms_ < *deadline_ms)) deadline_ms = leaving_until_ms_;
  int timeout = -1;
  if (deadline_ms) {
    const std::int64_t remaining = *deadline_ms - NowMs();
    if (remaining <= 0) return;
    timeout = static_cast<int>(std::min<std::int64_t>(remaining, INT_MAX));
  }
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0 || !pending_.empty()) return;
  }
  wl_display_flush(display_);
  pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {signal_fd_, POLLIN, 0}};
  poll(fds, signal_fd_ >= 0 ? 2 : 1, timeout);
  if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
    wl_display_read_events(display_);
  } else {
    wl_display_cancel_read(display_);
  }
  wl_display_dispatch_pending(display_);
}

std::optional<InputEvent> WaylandHost::NextInput() {
  if (!open_ || display_ == nullptr) return std::nullopt;
  if (!leaving_.empty() && (hand_over_done_ || NowMs() >= leaving_until_ms_)) EndHandOver();
  if (DrainSignals()) {
    const InputEvent quit = desktop::QuitEvent();
    pending_.push_front(quit);
  }
  // The compositor gone (or a protocol error) ends the program like a stop signal.
  if (pending_.empty() && !Dispatch()) {
    const InputEvent quit = desktop::QuitEvent();
    return quit;
  }
  if (focus_lost_) {
    // A compositor sends a leave and the enter that follows it together, but they may come in two
    // reads: what it sent before answering a round trip is all here then, so that the focus moving
    // between the saver's own windows (one per output) is no loss.
    const bool connected = wl_display_roundtrip(display_) >= 0;
    if (!connected) NoteLost();
    focus_lost_ = false;
    bool ours = false;
    for (const auto& s : seats_) ours = ours || PaneOf(s->key_focus) != nullptr;
    if (!ours || !connected) {
      const InputEvent quit = desktop::QuitEvent();
      pending_.push_front(quit);
    }
  }
  if (pending_.empty()) return std::nullopt;
  const InputEvent ev = pending_.front();
  pending_.pop_front();
  return ev;
}

// Baked into the program, as on X11: no font file is opened.

// Wayland has no bell of its own for a client to ring; the terminal's bell is what is left.
void WaylandHost::RingBell() {
  if (isatty(STDERR_FILENO) != 0) {
    const char bell = '\a';
    (void)!write(STDERR_FILENO, &bell, 1);
  }
}

// As on X11: no system box that would be modal within the program; the layer draws its own.
std::optional<MessageAnswer> WaylandHost::ShowSystemMessageBox(const MessageBoxRequest& request) {
  (void)request;
  return std::nullopt;
}


}  // namespace ui::wayland
