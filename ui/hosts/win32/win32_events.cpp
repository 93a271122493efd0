// The Windows host's messages turned into the layer's input events: keys as virtual-key code,
// shift state and the character WM_CHAR brings (decided by the shared KeyPress rule), mouse moves
// and clicks in the window's client pixels (the program's, at the host's scale), paints, and the
// requests to close; in the preview only paints and the window's end.
#include "ui/kit/keys.h"
#include "ui/hosts/win32/win32_host.h"
#include "ui/hosts/win32/win32_scale.h"

namespace ui::win32 {
namespace {

bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// The shift state when the message was sent (GetKeyState follows the message queue).
int ShiftState() {
  int shift = 0;
  if (Down(VK_SHIFT)) shift |= kShiftMask;
  if (Down(VK_CONTROL)) shift |= kCtrlMask;
  if (Down(VK_MENU)) shift |= kAltMask;
  return shift;
}

}  // namespace

LRESULT CALLBACK Win32Host::WndProc(::HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* host = reinterpret_cast<Win32Host*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  Window* w = host != nullptr ? host->FindByHandle(hwnd) : nullptr;
  if (w == nullptr) return DefWindowProcW(hwnd, msg, wp, lp);
  return host->Handle(*w, msg, wp, lp);
}

// Every message of the thread goes through here, ours and those of the message box's windows.
// Stops as soon as one has made an input event, so the layer handles input in order, one at a time.
void Win32Host::Pump() {
  MSG m;
  while (input_.empty() && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      Push({InputEvent::Kind::kQuit});
      break;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

std::optional<InputEvent> Win32Host::NextInput() {
  if (!open_) return std::nullopt;
  if (input_.empty()) Pump();
  if (input_.empty() && preview_parent_ != nullptr) {
    if (PreviewGone()) {
      Push({InputEvent::Kind::kQuit});
    } else {
      FollowPreviewSize();
    }
  }
  if (input_.empty()) return std::nullopt;
  InputEvent event = input_.front();
  input_.pop_front();
  return event;
}

void Win32Host::MouseEvent(Window& w, InputEvent::Kind kind, WPARAM wp, LPARAM lp) {
  InputEvent in;
  in.kind = kind;
  in.window = w.id;
  // Client coordinates (signed: a captured mouse may be outside), where the layer drew.
  const int cx = static_cast<short>(LOWORD(lp)), cy = static_cast<short>(HIWORD(lp));
  in.x = FloorDiv(cx, scale_);
  in.y = FloorDiv(cy, scale_);
  if (wp & MK_SHIFT) in.shift |= kShiftMask;
  if (wp & MK_CONTROL) in.shift |= kCtrlMask;
  if (Down(VK_MENU)) in.shift |= kAltMask;
  if (kind == InputEvent::Kind::kMouseMove) {
    // The system also sends a move when a window appears or goes under a resting pointer; only
    // a pointer that went somewhere else has moved.
    POINT screen{cx, cy};
    ClientToScreen(w.hwnd, &screen);
    if (last_move_known_ && screen.x == last_move_.x && screen.y == last_move_.y) return;
    last_move_known_ = true;
    last_move_ = screen;
  }
  Push(in);
}

// The layer's drawing is on the window already, except where the system lost it: then the layer is
// told, and draws the whole window anew. The paint that showing a window causes comes after the
// layer drew what it shows, so that one is only validated.
void Win32Host::Paint(Window& w) {
  PAINTSTRUCT ps;
  BeginPaint(w.hwnd, &ps);
  EndPaint(w.hwnd, &ps);
  if (w.show_paint_pending) {
    w.show_paint_pending = false;
    return;
  }
  InputEvent in;
  in.kind = InputEvent::Kind::kExpose;
  in.window = w.id;
  Push(in);
}

LRESULT Win32Host::Handle(Window& w, UINT msg, WPARAM wp, LPARAM lp) {
  if (preview_parent_ != nullptr) return HandlePreview(w, msg, wp, lp);
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      InputEvent in;
      in.kind = InputEvent::Kind::kKey;
      in.window = w.id;
      in.key_code = static_cast<int>(wp);
      in.shift = ShiftState();
      // TranslateMessage, called on this key before it was dispatched, has already queued the
      // character it makes, if any: it is taken here so the key and its character stay one event.
      char32_t text = 0;
      MSG ch;
      if (PeekMessageW(&ch, w.hwnd, WM_CHAR, WM_SYSDEADCHAR, PM_REMOVE) &&
          (ch.message == WM_CHAR || ch.message == WM_SYSCHAR)) {
        const auto unit = static_cast<char32_t>(ch.wParam);
        if (unit < 0xD800 || unit > 0xDFFF) text = unit;  // half a surrogate pair is no character
      }
      // No code: keys of the input method and characters sent as keys (VK_PROCESSKEY, VK_PACKET).
      if (in.key_code != 0 && in.key_code != VK_PROCESSKEY && in.key_code != VK_PACKET) {
        in.char_code = CharCodeFor(in.key_code, in.shift, text);
        Push(in);
      }
      // Alt+F4 closes the window, which ends the program as the close box would; other Alt keys
      // would open a window menu the window does not have.
      if (msg == WM_SYSKEYDOWN && wp == VK_F4) return DefWindowProcW(w.hwnd, msg, wp, lp);
      return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
      return 0;

    case WM_MOUSEMOVE:
      MouseEvent(w, InputEvent::Kind::kMouseMove, wp, lp);
      return 0;
    // The system counts the presses (CS_DBLCLKS); the shared rule makes the events of them.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      const bool second = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK;
      if (w.clicks.Press(NowMs(), 0, 0, second)) MouseEvent(w, InputEvent::Kind::kDblClick, wp, lp);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (w.clicks.Release()) MouseEvent(w, InputEvent::Kind::kClick, wp, lp);
      return 0;

    case WM_SETCURSOR:
      if (LOWORD(lp) == HTCLIENT) {
        SetCursor(pointer_);
        return TRUE;
      }
      break;

    case WM_ERASEBKGND:
      return 1;  // every pixel is the layer's
    case WM_PAINT:
      Paint(w);
      return 0;

    case WM_SYSCOMMAND:
      // A running saver is not started again over itself; F10 and Alt open no window menu.
      if ((wp & 0xFFF0) == SC_SCREENSAVE || (wp & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_CLOSE:
      Push({InputEvent::Kind::kQuit});
      return 0;
    case WM_ENDSESSION:
      if (wp != FALSE) Push({InputEvent::Kind::kQuit});
      return 0;
    // A window destroyed by anyone but the host (the system, or code a hook runs on this thread)
    // leaves nothing to show or to take input: the program ends, rather than run on without a
    // window while it holds the single-copy mutex, so that the next start is not refused.
    case WM_DESTROY:
      if (!w.destroying) Push({InputEvent::Kind::kQuit});
      break;
    // The handle is dead from here on, and may be given to another window: nothing of the host's
    // may reach that one through it.
    case WM_NCDESTROY: {
      const LRESULT result = DefWindowProcW(w.hwnd, msg, wp, lp);
      w.hwnd = nullptr;
      return result;
    }
    default:
      break;
  }
  return DefWindowProcW(w.hwnd, msg, wp, lp);
}

// The preview only draws: keys, the mouse and the pointer are left to Settings (the default
// handling passes them to the parent), and the window going away, with its parent or alone, ends
// the program.
LRESULT Win32Host::HandlePreview(Window& w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(w);
      return 0;
    case WM_DESTROY:
      Push({InputEvent::Kind::kQuit});
      break;
    default:
      break;
  }
  return DefWindowProcW(w.hwnd, msg, wp, lp);
}

}  // namespace ui::win32
