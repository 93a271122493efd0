// The Windows host's life cycle, clock, waiting, screen, cursor and the services of the system:
// the single-instance mutex, beep, message box, log-off and sounds. Windows and messages live in
// win32_windows.cpp and win32_events.cpp.
#include "ui/win32/win32_host.h"

#include <algorithm>

namespace ui::win32 {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                        nullptr);
  }
  return out;
}

namespace {

// The mutex every copy of the program creates; the first copy's stays until it ends.
constexpr wchar_t kInstanceMutex[] = L"Local\\DoodlixNTavs.SingleCopy";

std::wstring Environment(const wchar_t* name) {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(name, buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

}  // namespace

Win32Host::Win32Host(HINSTANCE instance) : instance_(instance) {}

Win32Host::~Win32Host() { Close(); }

bool Win32Host::Open(std::string& error) {
  if (open_) return true;
  // Real pixels: without this a display scaled above 100 % would stretch every window blurred.
  SetProcessDPIAware();

  instance_mutex_ = CreateMutexW(nullptr, FALSE, kInstanceMutex);
  another_copy_ = instance_mutex_ != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // Double clicks come as their own message, as the program's DblClick handlers need.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &Win32Host::WndProc;
  wc.hInstance = instance_;
  wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  wc.hCursor = nullptr;         // set on WM_SETCURSOR, from SetPointerShape
  wc.hbrBackground = nullptr;   // the layer draws every pixel; no erase flashes before it does
  wc.lpszClassName = kWindowClass;
  window_class_ = RegisterClassExW(&wc);
  if (window_class_ == 0) {
    error = "the window class cannot be registered (error " + std::to_string(GetLastError()) + ")";
    return false;
  }

  QueryPerformanceFrequency(&clock_frequency_);
  QueryPerformanceCounter(&clock_start_);
  origin_ = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
  screen_ = {GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  // The primary monitor has its corner at (0, 0) in screen coordinates.
  primary_ = {-origin_.x, -origin_.y, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  pointer_ = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW

  if (const std::wstring log = Environment(L"DOODLIX_CURSOR_LOG"); !log.empty()) {
    cursor_log_ = _wfopen(log.c_str(), L"wb");  // lines end in \n alone
  }
  open_ = true;
  return true;
}

void Win32Host::Close() {
  if (open_) {
    ReleaseModal();
    modal_ = -1;
    for (auto& [id, w] : windows_) {
      if (w.hwnd != nullptr) ::DestroyWindow(w.hwnd);
      if (w.icon != nullptr) DestroyIcon(w.icon);
    }
    windows_.clear();
    UnregisterClassW(kWindowClass, instance_);
    if (cursor_log_ != nullptr) std::fclose(cursor_log_);
    cursor_log_ = nullptr;
    open_ = false;
  }
  if (instance_mutex_ != nullptr) CloseHandle(instance_mutex_);
  instance_mutex_ = nullptr;
}

std::int64_t Win32Host::NowMs() {
  if (!open_) return 0;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const long long ticks = now.QuadPart - clock_start_.QuadPart;
  const long long f = clock_frequency_.QuadPart;
  return static_cast<std::int64_t>(ticks / f * 1000 + ticks % f * 1000 / f);
}

// Sleeps in the system until a message comes or the deadline passes: no polling in between.
// MWMO_INPUTAVAILABLE also wakes for messages that were already queued but not yet read.
void Win32Host::WaitForWork(std::optional<std::int64_t> deadline_ms) {
  if (!open_ || !input_.empty()) return;
  DWORD timeout = INFINITE;
  if (deadline_ms) {
    const std::int64_t remaining = *deadline_ms - NowMs();
    if (remaining <= 0) return;
    timeout = static_cast<DWORD>(std::min<std::int64_t>(remaining, INFINITE - 1));
  }
  MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

// The layer's ShowCursor is the system's: one real call each, and the count the system returns.
std::optional<int> Win32Host::StepSystemCursorCount(bool show) {
  const int real = ::ShowCursor(show ? TRUE : FALSE);
  if (cursor_log_ != nullptr) {
    std::fprintf(cursor_log_, "layer=%d real=%d\n", real, real);
    std::fflush(cursor_log_);
  }
  return real;
}

// Only called for a system without its own count; this one has one, so only the visibility can
// follow: 0 shown, -1 hidden.
void Win32Host::SetCursorVisible(bool visible) {
  int real = ::ShowCursor(visible ? TRUE : FALSE);
  while (visible ? real < 0 : real >= 0) real = ::ShowCursor(visible ? TRUE : FALSE);
}

void Win32Host::SetPointerShape(PointerShape shape) {
  constexpr WORD kWaitCursor = 32514, kArrowCursor = 32512;  // IDC_WAIT, IDC_ARROW
  pointer_ = LoadCursorW(nullptr, MAKEINTRESOURCEW(shape == PointerShape::kHourglass ? kWaitCursor : kArrowCursor));
  // Shown at once when the pointer is over one of our windows; elsewhere WM_SETCURSOR sets it.
  POINT p;
  if (GetCursorPos(&p) && FindByHandle(WindowFromPoint(p)) != nullptr) SetCursor(pointer_);
}

void Win32Host::RingBell() { MessageBeep(MB_OK); }

// The system's own box; its answers are the layer's (6 Yes, 7 No). The box is kept above the
// topmost windows.
std::optional<MessageAnswer> Win32Host::ShowSystemMessageBox(const MessageBoxRequest& request) {
  if (!open_) return MessageAnswer::kOk;
  ::HWND owner = nullptr;
  if (Window* w = Find(request.owner); w != nullptr && w->visible) owner = w->hwnd;
  if (Window* m = Find(modal_); owner == nullptr && m != nullptr && m->visible) owner = m->hwnd;
  for (auto it = windows_.begin(); owner == nullptr && it != windows_.end(); ++it) {
    if (it->second.visible) owner = it->second.hwnd;
  }
  UINT type = MB_OK;
  switch (request.buttons) {
    case MessageButtons::kOk: type = MB_OK; break;
    case MessageButtons::kOkCancel: type = MB_OKCANCEL; break;
    case MessageButtons::kAbortRetryIgnore: type = MB_ABORTRETRYIGNORE; break;
    case MessageButtons::kYesNoCancel: type = MB_YESNOCANCEL; break;
    case MessageButtons::kYesNo: type = MB_YESNO; break;
    case MessageButtons::kRetryCancel: type = MB_RETRYCANCEL; break;
  }
  switch (request.icon) {
    case MessageIcon::kNone: break;
    case MessageIcon::kStop: type |= MB_ICONHAND; break;
    case MessageIcon::kQuestion: type |= MB_ICONQUESTION; break;
    case MessageIcon::kExclamation: type |= MB_ICONEXCLAMATION; break;
    case MessageIcon::kInformation: type |= MB_ICONASTERISK; break;
  }
  if (request.default_button == 1) type |= MB_DEFBUTTON2;
  if (request.default_button == 2) type |= MB_DEFBUTTON3;
  // The box needs the mouse that the system-modal window holds.
  ReleaseModal();
  const int answer = MessageBoxW(owner, Wide(request.text).c_str(), Wide(request.title).c_str(),
                                 type | MB_TOPMOST | MB_SETFOREGROUND);
  ApplyModal();
  return static_cast<MessageAnswer>(answer);
}

// Ends the session as the original's ExitWindows did; false when the system refuses.
bool Win32Host::EndSession() {
  return ExitWindowsEx(EWX_LOGOFF, SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_FLAG_PLANNED) != FALSE;
}

// The system's own sndPlaySound: a name without a folder is looked for where the system looks
// (the program's folder, the current folder, the system folders), after the sound names of the
// registry.
bool Win32Host::StartSound(const std::string& file, SoundOptions options) {
  UINT snd = 0;
  if (options.asynchronous) snd |= SND_ASYNC;
  if (options.no_default) snd |= SND_NODEFAULT;
  return sndPlaySoundW(Wide(file).c_str(), snd) != FALSE;
}

}  // namespace ui::win32
