// The web host: the program in a browser page, compiled to WebAssembly. The page has one canvas,
// so the host is its own window manager, like the simulation: each window is a memory target,
// and the screen is composed from them (ui/kit/window_stack.h) wherever something changed, then only
// that part is put on the canvas. Time is the page's monotonic clock, read when the loop waits: like
// the browser's own event time, it stands still while the program handles what one wake-up
// brought, so that a handler's yield finds the same timers due as in the simulation, however fast
// the page runs it. The wait gives the browser back its thread until an event comes or the next
// deadline (asyncify unwinds the loop).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/kit/double_click.h"
#include "ui/layer/host.h"
#include "ui/layer/surface_target.h"
#include "ui/hosts/web/web_page.h"
#include "ui/kit/window_stack.h"

namespace ui {
class TextRenderer;
}

namespace ui::web {

class WebHost final : public Host {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Gives the page back its pointer, whatever the program left it as.
  void Close() override;
  // The wall-clock time (ms since 1970) when NowMs read 0, for a record of the run.
  std::int64_t EpochMs() const;

  // ---- Host
  std::int64_t NowMs() override;
  // Puts what changed on the canvas first, then lets the browser run.
  void WaitForWork(std::optional<std::int64_t> deadline_ms) override;
  std::optional<InputEvent> NextInput() override;
  Size ScreenSize() override { return screen_size_; }
  Rect PrimaryArea() override { return {0, 0, screen_size_.w, screen_size_.h}; }
  bool OpenWindow(WindowId id, const WindowLayout& layout) override;
  void RemoveWindow(WindowId id) override;
  void SetWindowLayout(WindowId id, const WindowLayout& layout) override;
  void SetWindowVisible(WindowId id, bool visible) override;
  void SetTopmost(WindowId id) override;
  void SetSystemModal(WindowId id) override;
  DrawTarget& WindowTarget(WindowId id) override { return *windows_.At(id).target; }
  void ShowDrawn(WindowId id, const Rect& dirty) override;
  // The glyphs baked into the program: a page has no font files to open.
  std::unique_ptr<GlyphSource> MakeGlyphSource() override;
  void SetCursorVisible(bool visible) override;
  void SetPointerShape(PointerShape shape) override;
  // Each page is a desktop of its own.
  bool AnotherCopyRunning() override { return false; }
  void RingBell() override { PageBeep(); }
  // None: the layer draws its own box, as on the desktop.
  std::optional<MessageAnswer> ShowSystemMessageBox(const MessageBoxRequest&) override { return std::nullopt; }
  // A page cannot end the desktop session.
  bool EndSession() override { return false; }
  bool StartSound(const std::string& file, SoundOptions options) override;

 private:
  // The input event a raw page event makes, if any (web_input.cpp).
  std::optional<InputEvent> Translate(const RawEvent& raw);
  InputEvent Pointer(InputEvent::Kind kind, const RawEvent& raw) const;
  // Where the page shows a window the layer placed at `layout` on a screen of `on`: as the
  // window manager here, it keeps a framed window's place in proportion to the screen when the
  // screen's size changes, and its frame on the screen wherever it fits.
  WindowLayout Placed(const WindowLayout& layout, Size on) const;
  // Places every window again on the screen's new size.
  void PlaceAgain();
  // Marks screen pixels to compose and put anew; every framed window's frame too when `frames`
  // (the active title bar may have moved).
  void Dirty(const Rect& r, bool frames = false);
  // Composes and puts what changed.
  void Flush();

  // The page's clock when the loop last waited.
  void ReadClock();

  double start_ms_ = 0;
  double now_ms_ = 0;
  Size screen_size_;
  WindowStack windows_;
  // Each window's layout as the layer gave it, and the screen's size then.
  struct Asked {
    WindowLayout layout;
    Size screen;
  };
  std::unordered_map<WindowId, Asked> asked_;
  // The screen's size changed since the loop last waited: a move of a window's frame that keeps
  // its size is then the layer keeping it on the screen.
  bool screen_changed_ = false;
  WindowId system_modal_ = kNoWindow;
  SurfaceTarget screen_;                 // the composed screen, as the canvas shows it
  Rect dirty_;                           // what the canvas does not show yet, in screen pixels
  std::vector<std::uint8_t> rgba_;       // the dirty part in the canvas's byte order
  std::unique_ptr<TextRenderer> text_;   // for title bars
  DoubleClickRule clicks_;
  bool cursor_visible_ = true;
  bool hourglass_ = false;
};

}  // namespace ui::web
