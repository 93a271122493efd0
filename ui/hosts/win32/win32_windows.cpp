// The Windows host's windows: one real window per form, placed so that its client area is where
// the layer put the form's (or, in the preview, one child of the preview picture); the owner given
// by Settings; topmost and system-modal state; each window's GDI drawing target; the window icons
// made from the layer's images.
#include <algorithm>
#include <vector>

#include "ui/image.h"
#include "ui/hosts/win32/win32_host.h"
#include "ui/hosts/win32/win32_scale.h"

namespace ui::win32 {
namespace {

// The saver: a plain popup over the whole virtual screen. The about window: a fixed dialog frame
// with a caption and no system menu (so no close box and no window menu), as the form has.
constexpr DWORD kBorderlessStyle = WS_POPUP | WS_CLIPCHILDREN;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME;
// In the preview every window is a plain child of the preview picture.
constexpr DWORD kPreviewStyle = WS_CHILD | WS_CLIPCHILDREN;

DWORD StyleOf(const WindowLayout& layout, bool preview) {
  if (preview) return kPreviewStyle;
  return layout.dialog_frame ? kDialogStyle : kBorderlessStyle;
}
DWORD ExStyleOf(const WindowLayout& layout, bool preview) {
  return layout.dialog_frame && !preview ? kDialogExStyle : 0;
}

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
// the program draws and where its clicks land, so that is what is put where the layer wants it. In
// the preview the rectangle is in the parent's client coordinates, and no frame is added.
RECT Win32Host::OuterScreenRect(const WindowLayout& layout) const {
  const bool preview = preview_parent_ != nullptr;
  const Rect& c = layout.dialog_frame && !preview ? layout.client : layout.outer;
  const int left = c.x * scale_ + origin_.x, top = c.y * scale_ + origin_.y;
  RECT r{left, top, left + std::max(1, c.w) * scale_, top + std::max(1, c.h) * scale_};
  if (layout.dialog_frame && !preview) {
    AdjustWindowRectEx(&r, StyleOf(layout, preview), FALSE, ExStyleOf(layout, preview));
  }
  return r;
}

bool Win32Host::OpenWindow(WindowId id, const WindowLayout& layout) {
  if (!open_ || windows_.count(id) != 0) return false;
  Window& w = windows_[id];
  w.id = id;
  w.layout = layout;
  const bool preview = preview_parent_ != nullptr;
  const RECT r = OuterScreenRect(layout);
  // A top-level window's parent argument is its owner: Settings, when it named itself.
  ::HWND parent = preview ? preview_parent_ : owner_;
  // Its messages find the host through GWLP_USERDATA (set from the creation parameter) and their
  // Window by handle, once this returns; the messages of the creation itself need neither.
  w.hwnd = CreateWindowExW(ExStyleOf(layout, preview), class_name_.c_str(), Wide(layout.title).c_str(),
                           StyleOf(layout, preview), r.left, r.top, r.right - r.left, r.bottom - r.top,
                           parent, nullptr, instance_, this);
  if (w.hwnd == nullptr) {
    windows_.erase(id);
    return false;
  }
  if (!preview) HoldOwner();
  w.icon = MakeIcon(layout.icon);
  SetIcon(w.hwnd, w.icon);
  w.target = std::make_unique<GdiTarget>(w.hwnd, Size{std::max(0, layout.client.w), std::max(0, layout.client.h)},
                                         scale_, gdi_cache_);
  return true;
}

void Win32Host::RemoveWindow(WindowId id) {
  Window* w = Find(id);
  if (w == nullptr) return;
  if (modal_ == id) {
    ReleaseModal();
    modal_ = -1;
  }
  if (windows_.size() == 1) ReleaseOwner();
  w->destroying = true;
  ::DestroyWindow(w->hwnd);
  if (w->icon != nullptr) DestroyIcon(w->icon);
  windows_.erase(id);
  // Input already taken from the window's messages still names it; the layer ignores what it
  // cannot place.
}

void Win32Host::SetWindowLayout(WindowId id, const WindowLayout& layout) {
  Window* w = Find(id);
  if (w == nullptr) return;
  if (layout.title != w->layout.title) SetWindowTextW(w->hwnd, Wide(layout.title).c_str());
  if (layout.icon != w->layout.icon) {
    HICON old = w->icon;
    w->icon = MakeIcon(layout.icon);
    SetIcon(w->hwnd, w->icon);
    if (old != nullptr) DestroyIcon(old);
  }
  if (layout.client.w != w->layout.client.w || layout.client.h != w->layout.client.h)
    w->target->Resize({std::max(0, layout.client.w), std::max(0, layout.client.h)});
  const RECT now = OuterScreenRect(w->layout), want = OuterScreenRect(layout);
  w->layout = layout;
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
  if (w == nullptr || preview_parent_ != nullptr) return;
  SetWindowPos(w->hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The stand-in for Windows 3.x's system-modal window: topmost, in front, with the keyboard focus
// and the mouse captured, so that every key and mouse event comes to it.
// The preview takes nothing from the user: no window of its own comes in front, nothing is
// captured.
void Win32Host::SetSystemModal(WindowId id) {
  if (id == modal_ || preview_parent_ != nullptr) return;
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

DrawTarget& Win32Host::WindowTarget(WindowId id) { return *windows_.at(id).target; }

// Everything is drawn on the window already; what GDI still holds back goes out now.
void Win32Host::ShowDrawn(WindowId /*id*/, const Rect& /*dirty*/) { GdiFlush(); }

}  // namespace ui::win32
