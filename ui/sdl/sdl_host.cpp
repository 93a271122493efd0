// The desktop host's life cycle, clock, waiting, screen and cursor, and the stop signals.
// Windows, events, sound, the instance lock and the session live in the other sdl_*.cpp files.
#include "ui/sdl/sdl_host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace ui::sdl {
namespace {

// Set by Close to tell the signal thread that the SIGHUP it is about to get is its cue to stop.
std::atomic<bool> g_signal_watch_stopping{false};

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// The SDL video drivers that put windows on a desktop, in the order to try them, with what to
// say if none works. Left alone, SDL would fall back to its offscreen driver and run a screen
// saver that nobody sees; and asked for Wayland without a Wayland desktop, the Wayland library
// prints its own complaint.
std::string DesktopDrivers(std::string& why_not) {
  if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen != nullptr && chosen[0] != 0) {
    why_not = std::string("the video driver ") + chosen + " is not available";
    return chosen;  // the user's own choice
  }
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string drivers;
  if (x != nullptr && x[0] != 0) {
    drivers = "x11";
    why_not = std::string("no X server answers at DISPLAY=") + x;
  }
  // A relative Wayland socket name lives in the runtime folder; without one there is none.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (wayland != nullptr && wayland[0] != 0 && (wayland[0] == '/' || runtime != nullptr)) {
    if (drivers.empty()) why_not = std::string("no Wayland desktop at WAYLAND_DISPLAY=") + wayland;
    drivers += drivers.empty() ? "wayland" : ",wayland";
  }
  if (drivers.empty()) why_not = "DISPLAY is not set";
  return drivers;
}

}  // namespace

SdlHost::SdlHost() = default;

SdlHost::~SdlHost() { Close(); }

bool SdlHost::Open(std::string& error) {
  if (open_) return true;
  TakeInstanceLock();

  // A screen saver must never keep the monitor awake: SDL would otherwise disable the desktop's
  // blanking while a window of ours is up. Overriding, since a plain hint gives way to an
  // SDL_VIDEO_ALLOW_SCREENSAVER=0 that a user may have set for games.
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1", SDL_HINT_OVERRIDE);
  // The window surface is a plain shared-memory image instead of an OpenGL texture: under a
  // software rasteriser the GL path costs far more memory and start-up time and buys nothing for
  // a program that only copies pixels.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The stop signals are ours (see StartSignalWatch); SDL's own handler knows no SIGHUP.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  // Blocked before SDL starts any thread, so that every thread inherits the mask and only the
  // signal thread ever takes them.
  const sigset_t stops = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  std::string why_not;
  const std::string drivers = DesktopDrivers(why_not);
  if (drivers.empty()) {
    error = why_not;
    return false;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  // Video only: with the joystick or sensor parts started, SDL would wake up every few
  // milliseconds to poll them.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = why_not + " (" + SDL_GetError() + ")";
    SDL_Quit();
    return false;
  }
  start_ticks_ = SDL_GetTicks64();
  waker_ = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  open_ = true;
  StartSignalWatch();
  return true;
}

void SdlHost::Close() {
  if (open_) {
    ApplyModalGrab(false);
    modal_ = -1;
    SDL_ShowCursor(SDL_ENABLE);
    SDL_SetCursor(SDL_GetDefaultCursor());
    CloseAudio();
    DestroyAllWindows();
    if (waker_ != nullptr) SDL_DestroyWindow(waker_);
    waker_ = nullptr;
    if (wait_cursor_ != nullptr) SDL_FreeCursor(wait_cursor_);
    if (arrow_cursor_ != nullptr) SDL_FreeCursor(arrow_cursor_);
    wait_cursor_ = arrow_cursor_ = nullptr;
    StopSignalWatch();
    SDL_Quit();
    open_ = false;
  }
  ReleaseInstanceLock();
}

// A thread waits for the stop signals with sigwait, so nothing runs in signal-handler context; it
// pushes SDL_QUIT, which also wakes the main thread out of SDL_WaitEventTimeout. The event loop
// turns it into kQuit and the program ends through its ordinary path.
void SdlHost::StartSignalWatch() {
  g_signal_watch_stopping = false;
  signal_thread_ = std::thread([this] {
    const sigset_t stops = StopSignals();
    for (;;) {
      int sig = 0;
      if (sigwait(&stops, &sig) != 0) continue;
      if (g_signal_watch_stopping) return;
      interrupted_ = true;
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  });
}

void SdlHost::StopSignalWatch() {
  if (!signal_thread_.joinable()) return;
  g_signal_watch_stopping = true;
  pthread_kill(signal_thread_.native_handle(), SIGHUP);
  signal_thread_.join();
}

std::int64_t SdlHost::NowMs() {
  if (!open_) return 0;
  return static_cast<std::int64_t>(SDL_GetTicks64() - start_ticks_);
}

void SdlHost::WaitForWork(std::optional<std::int64_t> deadline_ms) {
  if (!open_) return;
  int timeout = -1;  // no deadline: until input comes
  if (deadline_ms) {
    const std::int64_t remaining = *deadline_ms - NowMs();
    if (remaining <= 0) return;
    timeout = static_cast<int>(std::min<std::int64_t>(remaining, INT_MAX));
  }
  // With a null event SDL only waits and leaves the event queued for NextInput.
  SDL_WaitEventTimeout(nullptr, timeout);
}

Size SdlHost::ScreenSize() {
  Rect all;
  const int displays = SDL_GetNumVideoDisplays();
  for (int i = 0; i < displays; ++i) {
    SDL_Rect b;
    if (SDL_GetDisplayBounds(i, &b) == 0) all = all.Union({b.x, b.y, b.w, b.h});
  }
  // X screen coordinates start at (0, 0), so the union's far corner is the size.
  return {all.x + all.w, all.y + all.h};
}

Rect SdlHost::PrimaryArea() {
  // A Xinerama desktop (no RandR) is one display to SDL, which reads no Xinerama heads: its
  // first head is the primary monitor.
  if (SDL_GetNumVideoDisplays() == 1 && waker_ != nullptr) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(waker_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
        XineramaIsActive(info.info.x11.display)) {
      int heads = 0;
      XineramaScreenInfo* head = XineramaQueryScreens(info.info.x11.display, &heads);
      Rect first;
      if (head != nullptr && heads > 1) {
        first = {head[0].x_org, head[0].y_org, head[0].width, head[0].height};
      }
      if (head != nullptr) XFree(head);
      if (!first.Empty()) return first;
    }
  }
  // SDL lists the primary monitor first.
  SDL_Rect b;
  if (SDL_GetDisplayBounds(0, &b) != 0) {
    const Size s = ScreenSize();
    return {0, 0, s.w, s.h};
  }
  return {b.x, b.y, b.w, b.h};
}

void SdlHost::SetCursorVisible(bool visible) {
  if (open_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlHost::SetPointerShape(PointerShape shape) {
  if (!open_) return;
  const bool wait = shape == PointerShape::kHourglass;
  SDL_Cursor*& cursor = wait ? wait_cursor_ : arrow_cursor_;
  if (cursor == nullptr) {
    cursor = SDL_CreateSystemCursor(wait ? SDL_SYSTEM_CURSOR_WAIT : SDL_SYSTEM_CURSOR_ARROW);
  }
  if (cursor != nullptr) SDL_SetCursor(cursor);
}

}  // namespace ui::sdl
