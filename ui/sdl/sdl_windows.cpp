// The desktop host's windows: one SDL window per form, drawn through SDL's window surface, plus
// topmost and system-modal grabs.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

#include "ui/image.h"
#include "ui/sdl/sdl_host.h"

namespace ui::sdl {
namespace {

// The layer's pixels are 0x00RRGGBB in native 32-bit words, which is SDL's RGB888.
constexpr Uint32 kLayerFormat = SDL_PIXELFORMAT_RGB888;

void SetIcon(SDL_Window* window, const Image* icon) {
  if (icon == nullptr || icon->width <= 0 || icon->height <= 0) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, icon->width, icon->height, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) return;
  const std::vector<std::uint32_t> argb = ImageToArgb(*icon);
  for (int y = 0; y < icon->height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    std::copy_n(argb.data() + static_cast<std::size_t>(y) * icon->width, icon->width, row);
  }
  SDL_SetWindowIcon(window, s);
  SDL_FreeSurface(s);
}

// What SDL calls the window's size: the client area for a framed window; for a borderless one
// the client is the whole window.
Rect SdlRect(const WindowLayout& layout) {
  if (layout.dialog_frame) return {layout.outer.x, layout.outer.y, layout.client.w, layout.client.h};
  return layout.outer;
}

}  // namespace

SdlHost::Window* SdlHost::Find(WindowId id) {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : &it->second;
}

// Every window is a plain SDL window, created hidden. The saver's maximized borderless form
// becomes a borderless window at the whole screen's size and position: it spans all monitors
// (the window manager's fullscreen state would hold it to one), costs no mode switch (which
// would make the monitors resynchronise and the desktop rearrange its windows), and window
// managers put a screen-sized undecorated window above their panels as they do for fullscreen
// ones. Measured under Xvfb it maps as fast as either fullscreen kind, from a 14 MB process.
// A dialog form is a normal, fixed-size window whose client area is the form's; it is placed by
// its outer corner, which is where the window manager puts the frame of a window asked for there.
namespace {

// A fixed dialog frame has a title and a border, but no control menu and no buttons to minimise,
// maximise or close it: asked of the window manager through the Motif hints, before the window is
// first shown. Other window systems keep their usual frame.
void AskForFixedDialogFrame(SDL_Window* sdl) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  constexpr unsigned long kFunctionsAndDecorations = 1 | 2;
  constexpr unsigned long kMoveOnly = 4;
  constexpr unsigned long kBorderAndTitle = 2 | 8;
  const unsigned long hints[5] = {kFunctionsAndDecorations, kMoveOnly, kBorderAndTitle, 0, 0};
  Display* display = info.info.x11.display;
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, info.info.x11.window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
  XFlush(display);
}

}  // namespace

bool SdlHost::OpenWindow(WindowId id, const WindowLayout& layout) {
  if (!open_ || windows_.count(id) != 0) return false;
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (!layout.dialog_frame) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
  // The layer's message box stays above its owner, which may be topmost.
  if (layout.role == WindowRole::kMessageBox) flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
  const Rect r = SdlRect(layout);
  SDL_Window* sdl = SDL_CreateWindow(layout.title.c_str(), r.x, r.y, std::max(1, r.w),
                                     std::max(1, r.h), flags);
  if (sdl == nullptr) return false;
  if (layout.dialog_frame) AskForFixedDialogFrame(sdl);
  SetIcon(sdl, layout.icon);
  Window w;
  w.sdl = sdl;
  w.layout = layout;
  w.target = std::make_unique<SurfaceTarget>(std::max(0, layout.client.w), std::max(0, layout.client.h));
  windows_.emplace(id, std::move(w));
  return true;
}

void SdlHost::RemoveWindow(WindowId id) {
  Window* w = Find(id);
  if (w == nullptr) return;
  if (modal_ == id) {
    ApplyModalGrab(false);
    modal_ = -1;
  }
  SDL_DestroyWindow(w->sdl);
  windows_.erase(id);
}

void SdlHost::DestroyAllWindows() {
  for (auto& [id, w] : windows_) SDL_DestroyWindow(w.sdl);
  windows_.clear();
}

void SdlHost::SetWindowLayout(WindowId id, const WindowLayout& layout) {
  Window* w = Find(id);
  if (w == nullptr) return;
  if (layout.title != w->layout.title) SDL_SetWindowTitle(w->sdl, layout.title.c_str());
  if (layout.icon != w->layout.icon) SetIcon(w->sdl, layout.icon);
  if (layout.client.w != w->layout.client.w || layout.client.h != w->layout.client.h)
    w->target->surface().Reset(std::max(0, layout.client.w), std::max(0, layout.client.h), 0);
  const Rect now = SdlRect(w->layout), want = SdlRect(layout);
  if (want.w != now.w || want.h != now.h) {
    SDL_SetWindowSize(w->sdl, std::max(1, want.w), std::max(1, want.h));
  }
  if (want.x != now.x || want.y != now.y) {
    // SDL places a window by its client corner; the frame's corner is where the form wants it.
    int top = 0, left = 0;
    if (layout.dialog_frame) SDL_GetWindowBordersSize(w->sdl, &top, &left, nullptr, nullptr);
    SDL_SetWindowPosition(w->sdl, want.x + left, want.y + top);
  }
  w->layout = layout;
}

void SdlHost::SetWindowVisible(WindowId id, bool visible) {
  Window* w = Find(id);
  if (w == nullptr || w->visible == visible) return;
  w->visible = visible;
  if (visible) {
    SDL_ShowWindow(w->sdl);
    if (modal_ == id) ApplyModalGrab(true);
  } else {
    if (modal_ == id) ApplyModalGrab(false);
    SDL_HideWindow(w->sdl);
  }
}

// The window manager's always-on-top state (_NET_WM_STATE_ABOVE).
void SdlHost::SetTopmost(WindowId id) {
  Window* w = Find(id);
  if (w == nullptr) return;
  SDL_SetWindowAlwaysOnTop(w->sdl, SDL_TRUE);
  if (w->visible) SDL_RaiseWindow(w->sdl);
}

void SdlHost::SetSystemModal(WindowId id) {
  if (id == modal_) return;
  ApplyModalGrab(false);
  modal_ = Find(id) != nullptr ? id : -1;
  ApplyModalGrab(true);
}

// Grabs keyboard and mouse for the system-modal window, or lets them go. SDL holds a grab only
// while the window has the input focus and takes it again when the focus comes back.
void SdlHost::ApplyModalGrab(bool grab) {
  Window* m = Find(modal_);
  if (m == nullptr) return;
  if (grab && !m->visible) return;
  if (grab) {
    SDL_RaiseWindow(m->sdl);
    SDL_SetWindowInputFocus(m->sdl);
  }
  SDL_SetWindowKeyboardGrab(m->sdl, grab ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowMouseGrab(m->sdl, grab ? SDL_TRUE : SDL_FALSE);
}

DrawTarget& SdlHost::WindowTarget(WindowId id) { return *windows_.at(id).target; }

// Copies only the changed rectangle and sends only it to the screen, so a tick costs what it
// changed, not the window's size.
void SdlHost::ShowDrawn(WindowId id, const Rect& dirty) {
  Window* w = Find(id);
  if (w == nullptr) return;
  const Surface& client = w->target->surface();
  SDL_Surface* s = SDL_GetWindowSurface(w->sdl);
  if (s == nullptr) return;
  Rect area = dirty;
  if (s != w->surface || s->w != w->surface_w || s->h != w->surface_h) {
    area = client.Bounds();
    w->surface = s;
    w->surface_w = s->w;
    w->surface_h = s->h;
  }
  area = area.Intersect(client.Bounds()).Intersect({0, 0, s->w, s->h});
  if (area.Empty()) return;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  const int bpp = s->format->BytesPerPixel;
  auto* dst = static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(area.y) * s->pitch +
              static_cast<std::ptrdiff_t>(area.x) * bpp;
  const Color* src = client.Row(area.y) + area.x;
  SDL_ConvertPixels(area.w, area.h, kLayerFormat, src, client.Width() * 4,
                    s->format->format, dst, s->pitch);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  const SDL_Rect r{area.x, area.y, area.w, area.h};
  SDL_UpdateWindowSurfaceRects(w->sdl, &r, 1);
}

// No box of SDL's: it runs in a forked copy of the program that outlives a killed one. The layer
// draws its own box in a window of ours.
std::optional<MessageAnswer> SdlHost::ShowSystemMessageBox(const MessageBoxRequest& /*request*/) {
  return std::nullopt;
}

}  // namespace ui::sdl
