// The deterministic simulation host: a virtual clock that moves only when told to, a virtual screen
// that composes the program's windows like a window manager would, and switches for everything the
// system could answer differently (another copy, the sound file, message boxes, logging off).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/host.h"
#include "ui/surface.h"

namespace ui {
class TextRenderer;
}

namespace ui::sim {

inline constexpr Color kDesktopColor = Rgb(0, 128, 128);

// One message box the program showed, with the button the host pressed.
struct MessageBoxCall {
  std::string text;
  std::string title;
  int style = 0;
  int answer = 0;
};

class SimHost : public Host {
 public:
  SimHost();
  ~SimHost() override;
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  // ---- Switches; set them before the program starts
  void SetScreenSize(Size size) { screen_ = size; }
  void SetAnotherCopyRunning(bool running) { another_copy_ = running; }
  // Whether TADA.WAV exists: only that file plays, and only when present.
  void SetWavPresent(bool present) { wav_present_ = present; }
  // Refused: ExitWindows returns false and the program goes on.
  void SetExitWindowsRefused(bool refused) { exit_refused_ = refused; }
  // The answer to the next message box that has Yes and No (or OK and Cancel, ...): yes presses
  // the first button, no the second. A box with only OK takes no answer. A box that needs an answer
  // when none is left throws ScenarioError "no answer left for message box".
  void QueueAnswer(bool yes) { answers_.push_back(yes); }
  int AnswersLeft() const { return static_cast<int>(answers_.size()); }
  // Makes CreateWindow fail (return false) whenever the predicate says so.
  void SetCreateWindowFailure(std::function<bool(WindowId, const WindowLayout&)> fails) {
    create_fails_ = std::move(fails);
  }

  // ---- Clock: starts at 0; only the driver moves it. Throws std::logic_error if t < now.
  void AdvanceTo(std::int64_t t);

  // ---- Input: pending until the layer takes it with NextInput.
  void QueueInput(const InputEvent& event) { input_.push_back(event); }
  bool InputPending() const { return !input_.empty(); }
  // The shown window whose outer rectangle holds the screen point, topmost first; -1 for none.
  WindowId WindowAt(int x, int y) const;

  // ---- What the program did, for tests
  bool CursorVisible() const { return cursor_visible_; }
  int PointerShape() const { return pointer_shape_; }
  int BeepCount() const { return beeps_; }
  const std::vector<MessageBoxCall>& MessageBoxes() const { return boxes_; }
  // Every PlaySound call's file name, and which of them played.
  const std::vector<std::string>& SoundsRequested() const { return sounds_requested_; }
  const std::vector<std::string>& SoundsPlayed() const { return sounds_played_; }
  int ExitWindowsCalls() const { return exit_calls_; }
  WindowId SystemModalWindow() const { return system_modal_; }
  // The shown window drawn with an active title bar (the last one shown or raised), -1 for none.
  WindowId ActiveWindow() const;
  // Shown windows from bottom to top.
  std::vector<WindowId> ZOrder() const;
  bool WindowExists(WindowId id) const { return windows_.count(id) != 0; }
  bool WindowVisible(WindowId id) const;
  bool WindowTopmost(WindowId id) const;
  // How the window looks: title, frame and rectangles (std::out_of_range for an unknown window).
  const WindowLayout& WindowInfo(WindowId id) const { return windows_.at(id).info; }
  // The client pixels last presented (empty before the first Present).
  const Surface& ClientPixels(WindowId id) const { return windows_.at(id).client; }

  // ---- The screen: the desktop with every shown window, frames included.
  Surface Compose();
  // Writes Compose() as a PNG; throws std::runtime_error when it cannot.
  void Screenshot(const std::string& path);

  // ---- Host
  std::int64_t NowMs() override { return now_; }
  // Never blocks: with input pending it returns at once; otherwise the clock jumps to the deadline.
  // Without either it would wait forever, which throws std::logic_error.
  void WaitForWork(std::optional<std::int64_t> deadline_ms) override;
  std::optional<InputEvent> NextInput() override;
  Size ScreenSize() override { return screen_; }
  Rect PrimaryArea() override { return {0, 0, screen_.w, screen_.h}; }
  bool CreateWindow(WindowId id, const WindowLayout& info) override;
  void DestroyWindow(WindowId id) override;
  void SetWindowLayout(WindowId id, const WindowLayout& info) override;
  void SetWindowVisible(WindowId id, bool visible) override;
  void SetTopmost(WindowId id) override;
  void SetSystemModal(WindowId id) override;
  void Present(WindowId id, const Surface& client, const Rect& dirty) override;
  void SetCursorVisible(bool visible) override { cursor_visible_ = visible; }
  void SetPointerShape(int pointer) override { pointer_shape_ = pointer; }
  bool AnotherCopyRunning() override { return another_copy_; }
  void Beep() override { ++beeps_; }
  int MessageBox(const std::string& text, const std::string& title, int style) override;
  bool ExitWindows() override;
  bool PlaySound(const std::string& file, int flags) override;

 private:
  struct Window {
    WindowLayout info;
    bool visible = false;
    bool topmost = false;
    std::uint64_t raised = 0;  // stacking stamp: higher is nearer the top among equals
    Surface client;
  };
  Window& At(WindowId id);
  void Raise(Window& w) { w.raised = ++raise_counter_; }

  std::int64_t now_ = 0;
  Size screen_{640, 480};
  bool another_copy_ = false;
  bool wav_present_ = false;
  bool exit_refused_ = false;
  std::deque<bool> answers_;
  std::function<bool(WindowId, const WindowLayout&)> create_fails_;
  std::deque<InputEvent> input_;
  std::map<WindowId, Window> windows_;
  std::uint64_t raise_counter_ = 0;
  WindowId system_modal_ = -1;
  bool cursor_visible_ = true;
  int pointer_shape_ = 0;
  int beeps_ = 0;
  std::vector<MessageBoxCall> boxes_;
  std::vector<std::string> sounds_requested_;
  std::vector<std::string> sounds_played_;
  int exit_calls_ = 0;
  std::unique_ptr<TextRenderer> text_;  // for title bars; opened on the first screenshot
};

}  // namespace ui::sim
