// The Windows host: the layer's Host on the Win32 API itself. One real window per form (or, in the
// Settings preview, one child window), a message loop that sleeps until the next timer deadline or
// message, the layer's drawing done with GDI on the windows themselves (win32_gdi_target.h), and
// the system's own cursor count, sounds, message boxes, log-off and single-instance mutex.
// An app's main (apps/doodlix-scr/) builds one, sets it up for the command line, opens it, and
// runs the program on it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ui/kit/double_click.h"
#include "ui/layer/host.h"
#include "ui/layer/program_info.h"
#include "ui/hosts/win32/win32_api.h"
#include "ui/hosts/win32/win32_gdi_target.h"

namespace ui::win32 {

// UTF-8 to the UTF-16 of the W functions, and back.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

// The file a sound name means (win32_sound.cpp): the first of the shared search order's
// candidates that is a file; empty when there is none.
std::wstring FindSoundFile(const std::string& name);

class Win32Host final : public ui::Host {
 public:
  Win32Host(HINSTANCE instance, ProgramInfo program);
  ~Win32Host() override;
  Win32Host(const Win32Host&) = delete;
  Win32Host& operator=(const Win32Host&) = delete;

  // Before Open: the program's windows become one child of `parent` at its client size, the
  // screen the program sees; no input, cursor or pointer change, no topmost or system-modal
  // window, and the program ends when `parent` or the child goes away. False when `parent` is
  // no window.
  bool PreviewIn(::HWND parent);
  // Before Open: the program's top-level windows are owned by `owner` and modal to it: `owner` is
  // disabled while one is open, and enabled and brought to the front when the last one closes.
  // False (and nothing changes) when `owner` is no window.
  bool OwnedBy(::HWND owner);

  // Registers the window class, reads the screen, chooses the drawing factor and takes the
  // single-instance mutex (not in the preview, which runs beside the saver and its settings);
  // false with the reason when no window can be made.
  bool Open(std::string& error) override;
  // Windows destroyed, capture released, icons freed, the owner enabled again. Called by the
  // destructor too.
  void Close() override;

  // ---- Host
  std::int64_t NowMs() override;
  void WaitForWork(std::optional<std::int64_t> deadline_ms) override;
  std::optional<InputEvent> NextInput() override;
  Size ScreenSize() override { return screen_; }
  Rect PrimaryArea() override { return primary_; }
  bool OpenWindow(WindowId id, const WindowLayout& layout) override;
  void RemoveWindow(WindowId id) override;
  void SetWindowLayout(WindowId id, const WindowLayout& layout) override;
  void SetWindowVisible(WindowId id, bool visible) override;
  void SetTopmost(WindowId id) override;
  void SetSystemModal(WindowId id) override;
  DrawTarget& WindowTarget(WindowId id) override;
  void ShowDrawn(WindowId id, const Rect& dirty) override;
  // The glyphs baked into the program (Windows has no FreeType).
  std::unique_ptr<GlyphSource> MakeGlyphSource() override;
  // The system's own cursor display count. With the program's cursor-log variable
  // (ProgramInfo::cursor_log_env) naming a file, each call is written to it as a line
  // "layer=N real=N" (N what the real ShowCursor returned, which is the count the layer uses).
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
    WindowLayout layout;
    bool visible = false;
    // The paint that showing the window causes: the layer paints a window it shows by itself,
    // so that one is not passed on as an expose.
    bool show_paint_pending = false;
    DoubleClickRule clicks;
    // Where the layer draws: the window itself.
    std::unique_ptr<GdiTarget> target;
    HICON icon = nullptr;
    // Set while the host itself destroys the window (RemoveWindow, Close); a window destroyed
    // otherwise ends the program.
    bool destroying = false;
  };

  // win32_events.cpp
  static LRESULT CALLBACK WndProc(::HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(Window& w, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT HandlePreview(Window& w, UINT msg, WPARAM wp, LPARAM lp);
  // Validates what WM_PAINT asks for and, except for the paint of a window just shown, tells the
  // layer, which draws the window anew.
  void Paint(Window& w);
  void Pump();
  void Push(const InputEvent& event) { input_.push_back(event); }
  void MouseEvent(Window& w, InputEvent::Kind kind, WPARAM wp, LPARAM lp);

  // win32_windows.cpp
  Window* Find(WindowId id);
  Window* FindByHandle(::HWND hwnd);
  // The window rectangle, in screen coordinates, that puts the client area where the layer wants it.
  RECT OuterScreenRect(const WindowLayout& layout) const;
  void ApplyModal();
  void ReleaseModal();
  // The owner is disabled while one of our windows is open; enabled again before the last one goes.
  void HoldOwner();
  void ReleaseOwner();
  // The preview's screen: the parent's client area in the program's pixels.
  void ReadPreviewScreen();
  // The preview has nowhere to draw once its parent or its own window is gone.
  bool PreviewGone() const;
  // A preview picture of a new size is a new screen.
  void FollowPreviewSize();

  HINSTANCE instance_;
  ProgramInfo program_;
  std::wstring class_name_;  // the program's window class, as the W functions take it
  bool open_ = false;
  ATOM window_class_ = 0;
  LARGE_INTEGER clock_start_{};
  LARGE_INTEGER clock_frequency_{};
  POINT origin_{};  // the virtual screen's top-left corner: the layer's (0, 0)
  Size screen_;
  Rect primary_;
  GdiCache gdi_cache_;
  std::map<WindowId, Window> windows_;
  std::deque<InputEvent> input_;
  WindowId modal_ = -1;
  HCURSOR pointer_ = nullptr;
  bool last_move_known_ = false;
  POINT last_move_{};

  // Each of the program's pixels is drawn as scale_ x scale_ device pixels (win32_scale.h).
  int scale_ = 1;
  ::HWND preview_parent_ = nullptr;
  ::HWND owner_ = nullptr;
  bool owner_held_ = false;

  HANDLE instance_mutex_ = nullptr;
  bool another_copy_ = false;

  std::FILE* cursor_log_ = nullptr;
};

}  // namespace ui::win32
