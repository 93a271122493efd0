// The Windows host's life cycle, clock, waiting, screen (the monitors at a whole scale factor, or
// the preview picture), owner, cursor and the services of the system: the single-instance mutex,
// beep, message box, log-off, sounds and the glyphs. Windows and messages live in
// win32_windows.cpp and win32_events.cpp, drawing in win32_gdi_target.cpp.
#include "ui/hosts/win32/win32_host.h"

#include <algorithm>

#include "ui/kit/text_baked.h"
#include "ui/kit/wait_timeout.h"
#include "ui/hosts/win32/win32_scale.h"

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

std::wstring Environment(const wchar_t* name) {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(name, buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

// The DPI of the primary monitor, where the program's dialogs go: GetDpiForMonitor where the system
// has it (Windows 8.1 on, looked up so that older systems still start), else the system's DPI.
int PrimaryMonitorDpi() {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  if (HMODULE shcore = LoadLibraryW(L"shcore.dll"); shcore != nullptr) {
    const auto get = reinterpret_cast<GetDpiForMonitorFn>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
    UINT x = 0, y = 0;
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    const bool got = get != nullptr && get(primary, kEffectiveDpi, &x, &y) == S_OK && x > 0;
    FreeLibrary(shcore);
    if (got) return static_cast<int>(x);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : kBaseDpi;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi;
}

}  // namespace

Win32Host::Win32Host(HINSTANCE instance, ProgramInfo program)
    : instance_(instance), program_(std::move(program)), class_name_(Wide(program_.window_class)) {}

Win32Host::~Win32Host() { Close(); }

bool Win32Host::PreviewIn(::HWND parent) {
  if (open_ || parent == nullptr || !IsWindow(parent)) return false;
  preview_parent_ = parent;
  return true;
}

bool Win32Host::OwnedBy(::HWND owner) {
  if (open_ || owner == nullptr || !IsWindow(owner)) return false;
  owner_ = owner;
  return true;
}

bool Win32Host::Open(std::string& error) {
  if (open_) return true;
  // The manifest makes the process aware of each monitor's DPI, so the system never stretches its
  // windows; the host scales by a whole factor itself.
  scale_ = ScaleForDpi(PrimaryMonitorDpi());

  // The preview is a picture inside Settings, which starts the saver and its configuration beside
  // it: it is no copy of the program that those should give way to.
  if (preview_parent_ == nullptr) {
    instance_mutex_ = CreateMutexW(nullptr, FALSE, Wide(program_.single_copy_key).c_str());
    another_copy_ = instance_mutex_ != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
  }

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // Double clicks come as their own message, as the program's DblClick handlers need; each window
  // keeps one device context, which the layer draws on.
  wc.style = CS_DBLCLKS | CS_OWNDC;
  wc.lpfnWndProc = &Win32Host::WndProc;
  wc.hInstance = instance_;
  wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  wc.hCursor = nullptr;         // set on WM_SETCURSOR, from SetPointerShape
  wc.hbrBackground = nullptr;   // the layer draws every pixel; no erase flashes before it does
  wc.lpszClassName = class_name_.c_str();
  window_class_ = RegisterClassExW(&wc);
  if (window_class_ == 0) {
    error = "the window class cannot be registered (error " + std::to_string(GetLastError()) + ")";
    return false;
  }

  QueryPerformanceFrequency(&clock_frequency_);
  QueryPerformanceCounter(&clock_start_);
  if (preview_parent_ != nullptr) {
    ReadPreviewScreen();
  } else {
    // The layer's screen is the virtual screen in whole scaled pixels; its (0, 0) is the virtual
    // screen's corner.
    origin_ = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
    screen_ = {GetSystemMetrics(SM_CXVIRTUALSCREEN) / scale_, GetSystemMetrics(SM_CYVIRTUALSCREEN) / scale_};
    // The primary monitor has its corner at (0, 0) in screen coordinates.
    primary_ = {FloorDiv(-origin_.x, scale_), FloorDiv(-origin_.y, scale_),
                GetSystemMetrics(SM_CXSCREEN) / scale_, GetSystemMetrics(SM_CYSCREEN) / scale_};
  }
  pointer_ = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW

  const std::wstring log_env = Wide(program_.cursor_log_env);
  if (const std::wstring log = log_env.empty() ? L"" : Environment(log_env.c_str()); !log.empty()) {
    cursor_log_ = _wfopen(log.c_str(), L"wb");  // lines end in \n alone
  }
  open_ = true;
  return true;
}

void Win32Host::ReadPreviewScreen() {
  RECT r{};
  GetClientRect(preview_parent_, &r);
  origin_ = {0, 0};
  screen_ = {std::max(1, static_cast<int>(r.right - r.left) / scale_),
             std::max(1, static_cast<int>(r.bottom - r.top) / scale_)};
  primary_ = {0, 0, screen_.w, screen_.h};
}

bool Win32Host::PreviewGone() const {
  if (preview_parent_ == nullptr) return false;
  if (!IsWindow(preview_parent_)) return true;
  for (const auto& [id, w] : windows_) {
    if (!IsWindow(w.hwnd)) return true;
  }
  return false;
}

void Win32Host::FollowPreviewSize() {
  if (preview_parent_ == nullptr) return;
  const Size before = screen_;
  ReadPreviewScreen();
  if (screen_.w != before.w || screen_.h != before.h) Push({InputEvent::Kind::kScreenChanged});
}

void Win32Host::HoldOwner() {
  if (owner_ == nullptr || owner_held_) return;
  EnableWindow(owner_, FALSE);
  owner_held_ = true;
}

// Enabled before our window goes, so that the system hands the activation back to it; brought to
// the front while this process may still do so.
void Win32Host::ReleaseOwner() {
  if (!owner_held_) return;
  owner_held_ = false;
  if (!IsWindow(owner_)) return;
  EnableWindow(owner_, TRUE);
  SetForegroundWindow(owner_);
}

void Win32Host::Close() {
  if (open_) {
    ReleaseModal();
    modal_ = -1;
    ReleaseOwner();
    for (auto& [id, w] : windows_) {
      w.destroying = true;
      if (w.hwnd != nullptr) ::DestroyWindow(w.hwnd);
      if (w.icon != nullptr) DestroyIcon(w.icon);
    }
    windows_.clear();
    UnregisterClassW(class_name_.c_str(), instance_);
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
// The preview also wakes a few times a second to see whether its parent still exists (a parent in
// another process may go without any message reaching this one) and what size it has.
void Win32Host::WaitForWork(std::optional<std::int64_t> deadline_ms) {
  if (!open_ || !input_.empty()) return;
  const std::int64_t left = WaitTimeoutMs(deadline_ms, NowMs(), INFINITE - 1);
  if (left == 0) return;
  DWORD timeout = left == kWaitForever ? INFINITE : static_cast<DWORD>(left);
  constexpr DWORD kPreviewCheckMs = 200;
  if (preview_parent_ != nullptr) timeout = std::min(timeout, kPreviewCheckMs);
  MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

// The layer's ShowCursor is the system's: one real call each, and the count the system returns.
// The preview leaves the cursor to Settings: the layer keeps a count of its own then.
std::optional<int> Win32Host::StepSystemCursorCount(bool show) {
  if (preview_parent_ != nullptr) return std::nullopt;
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
  if (preview_parent_ != nullptr) return;
  int real = ::ShowCursor(visible ? TRUE : FALSE);
  while (visible ? real < 0 : real >= 0) real = ::ShowCursor(visible ? TRUE : FALSE);
}

void Win32Host::SetPointerShape(PointerShape shape) {
  if (preview_parent_ != nullptr) return;
  constexpr WORD kWaitCursor = 32514, kArrowCursor = 32512;  // IDC_WAIT, IDC_ARROW
  pointer_ = LoadCursorW(nullptr, MAKEINTRESOURCEW(shape == PointerShape::kHourglass ? kWaitCursor : kArrowCursor));
  // Shown at once when the pointer is over one of our windows; elsewhere WM_SETCURSOR sets it.
  POINT p;
  if (GetCursorPos(&p) && FindByHandle(WindowFromPoint(p)) != nullptr) SetCursor(pointer_);
}

void Win32Host::RingBell() { MessageBeep(MB_OK); }

std::unique_ptr<GlyphSource> Win32Host::MakeGlyphSource() { return baked::MakeGlyphSource(); }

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

// Ends the session as Windows 3.x's ExitWindows did; false when the system refuses.
bool Win32Host::EndSession() {
  return ExitWindowsEx(EWX_LOGOFF, SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_FLAG_PLANNED) != FALSE;
}

// The file is looked for by the program's own search order (win32_sound.cpp), so that a name
// without a folder never reaches the system's search or its sound names: found nowhere, nothing
// plays, as with a missing file and no default sound.
bool Win32Host::StartSound(const std::string& file, SoundOptions options) {
  const std::wstring path = FindSoundFile(file);
  if (path.empty()) return false;
  DWORD snd = SND_FILENAME;
  if (options.asynchronous) snd |= SND_ASYNC;
  if (options.no_default) snd |= SND_NODEFAULT;
  return PlaySoundW(path.c_str(), nullptr, snd) != FALSE;
}

}  // namespace ui::win32
