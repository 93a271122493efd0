// The Windows host's windows: one real window per form, placed so that its client area is where
// the layer put the form's; topmost and system-modal state; the form's pixels sent to the screen
// with SetDIBitsToDevice; the window icons made from the layer's images.
#include <algorithm>
#include <vector>

#include "ui/image.h"
#include "ui/win32/win32_host.h"

namespace ui::win32 {
namespace {

// The saver: a plain popup over the whole virtual screen. The about window: a fixed dialog frame
// with a caption and no system menu (so no close box and no window menu), as the form has.
constexpr DWORD kBorderlessStyle = WS_POPUP | WS_CLIPCHILDREN;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME;

DWORD StyleOf(const WindowLayout& look) { return look.dialog_frame ? kDialogStyle : kBorderlessStyle; }
DWORD ExStyleOf(const WindowLayout& look) { return look.dialog_frame ? kDialogExStyle : 0; }

// An icon from one of the layer's images: colour with an alpha of 0 or 255, and the mask.
HICON MakeIcon(const Image* image) {
  if (image == nullptr || image->width <= 0 || image->height <= 0) return nullptr;
  const int w = image->width, h = image->height;
  BITMAPV5HEADER bi{};
  bi.bV5Size = sizeof bi;
  bi.bV5Width = w;
  bi.bV5Height = -h;  // top-down
  bi.bV5Planes = 1;
  bi.bV5BitCount = 32;
  bi.bV5Compression = BI_BITFIELDS;
  bi.bV5RedMask = 0x00FF0000;
  bi.bV5GreenMask = 0x0000FF00;
  bi.bV5BlueMask = 0x000000FF;
  bi.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color =
      CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (color == nullptr) return nullptr;
  const std::vector<std::uint32_t> argb = ImageToArgb(*image);
  std::copy(argb.begin(), argb.end(), static_cast<std::uint32_t*>(bits));
  // The mask: rows of whole 16-bit words, a set bit transparent.
  const int stride = (w + 15) / 16 * 2;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(stride) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!image->opaque[static_cast<std::size_t>(y) * w + x])
        mask[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  HBITMAP mono = CreateBitmap(w, h, 1, 1, mask.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mono;
  info.hbmColor = color;
  HICON icon = mono != nullptr ? CreateIconIndirect(&info) : nullptr;
  if (mono != nullptr) DeleteObject(mono);
  DeleteObject(color);
  return icon;
}

void SetIcon(::HWND hwnd, HICON icon) {
  if (icon == nullptr) return;
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

}  // namespace

Win32Host::Window* Win32Host::Find(WindowId id) {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : &it->second;
}

Win32Host::Window* Win32Host::FindByHandle(::HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  for (auto& [id, w] : windows_) {
    if (w.hwnd == hwnd) return &w;
  }
  return nullptr;
}

// The layer places a dialog by its own frame, which is not the system's; the client area is what
// the program draws and where its clicks land, so that is what is put where the layer wants it.
RECT Win32Host::OuterScreenRect(const WindowLayout& look) const {
  const Rect& c = look.dialog_frame ? look.client : look.outer;
  const int left = c.x + origin_.x, top = c.y + origin_.y;
  RECT r{left, top, left + std::max(1, c.w), top + std::max(1, c.h)};
  if (look.dialog_frame) AdjustWindowRectEx(&r, StyleOf(look), FALSE, ExStyleOf(look));
  return r;
}

bool Win32Host::OpenWindow(WindowId id, const WindowLayout& look) {
  if (!open_ || windows_.count(id) != 0) return false;
  Window& w = windows_[id];
  w.id = id;
  w.look = look;
  const RECT r = OuterScreenRect(look);
  // Its messages find the host through GWLP_USERDATA (set from the creation parameter) and their
  // Window by handle, once this returns; the messages of the creation itself need neither.
  w.hwnd = CreateWindowExW(ExStyleOf(look), kWindowClass, Wide(look.title).c_str(),
                           StyleOf(look), r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr,
                           nullptr, instance_, this);
  if (w.hwnd == nullptr) {
    windows_.erase(id);
    return false;
  }
  w.icon = MakeIcon(look.icon);
  SetIcon(w.hwnd, w.icon);
  w.target = std::make_unique<SurfaceTarget>(std::max(0, look.client.w), std::max(0, look.client.h));
  return true;
}

void Win32Host::RemoveWindow(WindowId id) {
  Window* w = Find(id);
  if (w == nullptr) return;
  if (modal_ == id) {
    ReleaseModal();
    modal_ = -1;
  }
  ::DestroyWindow(w->hwnd);
  if (w->icon != nullptr) DestroyIcon(w->icon);
  windows_.erase(id);
  // Input already taken from the window's messages still names it; the layer ignores what it
  // cannot place.
}

void Win32Host::SetWindowLayout(WindowId id, const WindowLayout& look) {
  Window* w = Find(id);
  if (w == nullptr) return;
  if (look.title != w->look.title) SetWindowTextW(w->hwnd, Wide(look.title).c_str());
  if (look.icon != w->look.icon) {
    HICON old = w->icon;
    w->icon = MakeIcon(look.icon);
    SetIcon(w->hwnd, w->icon);
    if (old != nullptr) DestroyIcon(old);
  }
  if (look.client.w != w->look.client.w || look.client.h != w->look.client.h)
    w->target->surface().Reset(std::max(0, look.client.w), std::max(0, look.client.h), 0);
  const RECT now = OuterScreenRect(w->look), want = OuterScreenRect(look);
  w->look = look;
  if (!EqualRect(&now, &want)) {
    SetWindowPos(w->hwnd, nullptr, want.left, want.top, want.right - want.left, want.bottom - want.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Win32Host::SetWindowVisible(WindowId id, bool visible) {
  Window* w = Find(id);
  if (w == nullptr || w->visible == visible) return;
  w->visible = visible;
  if (visible) {
    w->show_paint_pending = true;
    ShowWindow(w->hwnd, SW_SHOW);
    if (modal_ == id) ApplyModal();
  } else {
    if (modal_ == id) ReleaseModal();
    ShowWindow(w->hwnd, SW_HIDE);
  }
}

void Win32Host::SetTopmost(WindowId id) {
  Window* w = Find(id);
  if (w == nullptr) return;
  SetWindowPos(w->hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The stand-in for the original's system-modal window: topmost, in front, with the keyboard focus
// and the mouse captured, so that every key and mouse event comes to it.
void Win32Host::SetSystemModal(WindowId id) {
  if (id == modal_) return;
  ReleaseModal();
  modal_ = Find(id) != nullptr ? id : -1;
  ApplyModal();
}

void Win32Host::ApplyModal() {
  Window* m = Find(modal_);
  if (m == nullptr || !m->visible) return;
  SetWindowPos(m->hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(m->hwnd);
  SetActiveWindow(m->hwnd);
  SetFocus(m->hwnd);
  SetCapture(m->hwnd);
}

void Win32Host::ReleaseModal() {
  Window* m = Find(modal_);
  if (m != nullptr && GetCapture() == m->hwnd) ReleaseCapture();
}

// 0x00RRGGBB in native 32-bit words is exactly a 32-bit top-down DIB's pixel. The rows of `area`
// are handed over as a DIB of their own (the surface's width, area.h rows), which leaves no doubt
// about which rows a partial copy takes.
void Win32Host::ShowPixels(HDC dc, const Window& w, const Rect& area) const {
  const Surface& pixels = w.target->surface();
  const Rect a = area.Intersect(pixels.Bounds());
  if (a.Empty()) return;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = pixels.Width();
  bi.bmiHeader.biHeight = -a.h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, a.x, a.y, static_cast<DWORD>(a.w), static_cast<DWORD>(a.h), a.x, 0, 0,
                    static_cast<UINT>(a.h), pixels.Row(a.y), &bi, DIB_RGB_COLORS);
}

DrawTarget& Win32Host::WindowTarget(WindowId id) { return *windows_.at(id).target; }

// Sends only the changed rectangle; the target keeps the pixels for WM_PAINT.
void Win32Host::ShowDrawn(WindowId id, const Rect& dirty) {
  Window* w = Find(id);
  if (w == nullptr) return;
  const Rect area = dirty.Intersect(w->target->surface().Bounds());
  if (area.Empty()) return;
  HDC dc = GetDC(w->hwnd);
  if (dc == nullptr) return;
  ShowPixels(dc, *w, area);
  ReleaseDC(w->hwnd, dc);
}

}  // namespace ui::win32
