// The Windows host: the layer's Host on the Win32 API itself. One real window per form, a message
// loop that sleeps until the next timer deadline or message, the pixels the layer draws shown with
// SetDIBitsToDevice, and the system's own cursor count, sounds, message boxes, log-off and
// single-instance mutex. win32_main.cpp builds one, opens it, and runs the program on it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ui/double_click.h"
#include "ui/host.h"
#include "ui/surface_target.h"
#include "ui/win32/win32_api.h"

namespace ui::win32 {

// The class of every window the host makes.
inline constexpr wchar_t kWindowClass[] = L"DoodlixNTavsWindow";

// UTF-8 to the UTF-16 of the W functions, and back.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

class Win32Host final : public ui::Host {
 public:
  explicit Win32Host(HINSTANCE instance);
  ~Win32Host() override;
  Win32Host(const Win32Host&) = delete;
  Win32Host& operator=(const Win32Host&) = delete;

  // Registers the window class, reads the screen and takes the single-instance mutex; false with
  // the reason when no window can be made.
  bool Open(std::string& error);
  // Windows destroyed, capture released, icons freed. Called by the destructor too.
  void Close();


  // ---- Host
  std::int64_t NowMs() override;
  void WaitForWork(std::optional<std::int64_t> deadline_ms) override;
  std::optional<InputEvent> NextInput() override;
  Size ScreenSize() override { return screen_; }
  Rect PrimaryArea() override { return primary_; }
  bool OpenWindow(WindowId id, const WindowLayout& look) override;
  void RemoveWindow(WindowId id) override;
  void SetWindowLayout(WindowId id, const WindowLayout& look) override;
  void SetWindowVisible(WindowId id, bool visible) override;
  void SetTopmost(WindowId id) override;
  void SetSystemModal(WindowId id) override;
  DrawTarget& WindowTarget(WindowId id) override;
  void ShowDrawn(WindowId id, const Rect& dirty) override;
  // The system's own cursor display count. With the environment variable DOODLIX_CURSOR_LOG
  // naming a file, each call is written to it as a line "layer=N real=N" (N what the real
  // ShowCursor returned, which is the count the layer uses).
  std::optional<int> StepSystemCursorCount(bool show) override;
  void SetCursorVisible(bool visible) override;
  void SetPointerShape(PointerShape shape) override;
  bool AnotherCopyRunning() override { return another_copy_; }
  void RingBell() override;
  std::optional<MessageAnswer> ShowSystemMessageBox(const MessageBoxRequest& request) override;
  bool EndSession() override;
  bool StartSound(const std::string& file, SoundOptions options) override;

 private:
  struct Window {
    WindowId id = -1;
    ::HWND hwnd = nullptr;
    WindowLayout look;
    bool visible = false;
    // The paint that showing the window causes: the layer paints a window it shows by itself,
    // so that one is only answered from the pixels below, not passed on as an expose.
    bool show_paint_pending = false;
    DoubleClickRule clicks;
    // What the layer draws, shown from memory and kept to answer WM_PAINT from.
    std::unique_ptr<SurfaceTarget> target;
    HICON icon = nullptr;
  };

  // win32_events.cpp
  static LRESULT CALLBACK WndProc(::HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(Window& w, UINT msg, WPARAM wp, LPARAM lp);
  void Pump();
  void Push(const InputEvent& event) { input_.push_back(event); }
  void MouseEvent(Window& w, InputEvent::Kind kind, WPARAM wp, LPARAM lp);

  // win32_windows.cpp
  Window* Find(WindowId id);
  Window* FindByHandle(::HWND hwnd);
  // The window rectangle, in screen coordinates, that puts the client area where the layer wants it.
  RECT OuterScreenRect(const WindowLayout& look) const;
  void ApplyModal();
  void ReleaseModal();
  void ShowPixels(HDC dc, const Window& w, const Rect& area) const;

  HINSTANCE instance_;
  bool open_ = false;
  ATOM window_class_ = 0;
  LARGE_INTEGER clock_start_{};
  LARGE_INTEGER clock_frequency_{};
  POINT origin_{};  // the virtual screen's top-left corner: the layer's (0, 0)
  Size screen_;
  Rect primary_;
  std::map<WindowId, Window> windows_;
  std::deque<InputEvent> input_;
  WindowId modal_ = -1;
  HCURSOR pointer_ = nullptr;
  bool last_move_known_ = false;
  POINT last_move_{};

  HANDLE instance_mutex_ = nullptr;
  bool another_copy_ = false;

  std::FILE* cursor_log_ = nullptr;
};

}  // namespace ui::win32
