// The deterministic simulation host: a virtual clock that moves only when told to, windows drawn
// into memory targets and composed into a screen only when a screenshot asks for one, like a
// window manager would, and switches for everything the system could answer differently (another
// copy, which sound files exist, message boxes, logging off). It knows no program.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ui/layer/host.h"
#include "ui/layer/surface_target.h"
#include "ui/kit/window_stack.h"

namespace ui {
class TextRenderer;
}

namespace ui::sim {

// One message box the program showed, with the button the simulated user pressed from the queued
// answers (none when a message box user answered it).
struct MessageBoxCall {
  MessageBoxRequest request;
  std::optional<MessageAnswer> answer;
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
  // Whether the sound file of this name (without a folder, in any letter case) exists; only
  // existing files play.
  void SetSoundFilePresent(const std::string& name, bool present);
  // Refused: EndSession returns false and the program goes on.
  void SetEndSessionRefused(bool refused) { end_refused_ = refused; }
  // The answer to the next message box that offers a choice: yes presses its first button, no its
  // second. A box with only OK takes no answer. A box that needs an answer when none is left
  // throws ScenarioError "no answer left for message box".
  void QueueAnswer(bool yes) { answers_.push_back(yes); }
  int AnswersLeft() const { return static_cast<int>(answers_.size()); }
  // The next message box is photographed to this PNG file while it is open, before it is answered.
  void QueueMessageBoxScreenshot(std::string path) { box_shots_.push_back(std::move(path)); }
  // With a system box the host answers message boxes itself, as a Windows host does; without (the
  // default) the layer draws its own, and the simulated user answers it with keys: Tab to the
  // button, then Enter.
  void SetSystemMessageBoxes(bool system) { system_boxes_ = system; }
  // A simulated user of the layer's own boxes in place of the queued answers: called once each box
  // is open and drawn, with its window, to queue the input (QueueInput, QueuePointer) that answers
  // it, as a user would type or click.
  void SetMessageBoxUser(std::function<void(WindowId box)> user) { box_user_ = std::move(user); }
  // Makes OpenWindow fail (return false) whenever the predicate says so.
  void SetOpenWindowFailure(std::function<bool(WindowId, const WindowLayout&)> fails) {
    open_fails_ = std::move(fails);
  }

  // ---- Clock: starts at 0; only the driver moves it. Throws std::logic_error if t < now.
  void AdvanceTo(std::int64_t t);

  // ---- Events: what a driver does at a moment of the run, carried out inside the layer's one
  // loop, as a simulator runs its workloads: when the loop waits and the earliest event is due
  // before the loop's next deadline (or there is none), the clock moves to the event's time and
  // the event runs, in the order scheduled among events of one time. A timer due at the same time
  // runs first. Events see the host as it is then (the windows, the answers) and may queue input.
  void Schedule(std::int64_t at_ms, std::function<void()> event);
  // The time of the earliest event not yet run, if any.
  std::optional<std::int64_t> NextEventTime() const;
  void ClearEvents() { events_.clear(); }

  // ---- Input: pending until the layer takes it with NextInput.
  void QueueInput(const InputEvent& event) { input_.push_back(event); }
  // A mouse event at a screen point, aimed at the window under it in that window's client
  // coordinates (screen coordinates when no window is there).
  void QueuePointer(InputEvent::Kind kind, int x, int y, bool sent = false);
  bool InputPending() const { return !input_.empty(); }
  // The shown window whose outer rectangle holds the screen point, topmost first; kNoWindow for none.
  WindowId WindowAt(int x, int y) const { return windows_.WindowAt(x, y); }

  // ---- What the program did, for tests
  bool CursorVisible() const { return cursor_visible_; }
  PointerShape Pointer() const { return pointer_; }
  int BellCount() const { return bells_; }
  const std::vector<MessageBoxCall>& MessageBoxes() const { return boxes_; }
  // Every StartSound call's file name, and which of them played.
  const std::vector<std::string>& SoundsRequested() const { return sounds_requested_; }
  const std::vector<std::string>& SoundsPlayed() const { return sounds_played_; }
  int EndSessionCalls() const { return end_calls_; }
  WindowId SystemModalWindow() const { return system_modal_; }
  // The shown window drawn with an active title bar (the last one shown or raised), kNoWindow for none.
  WindowId ActiveWindow() const { return windows_.Active(system_modal_); }
  // Shown windows from bottom to top.
  std::vector<WindowId> ZOrder() const { return windows_.ZOrder(); }
  bool WindowExists(WindowId id) const { return windows_.Exists(id); }
  bool WindowVisible(WindowId id) const { return windows_.Visible(id); }
  bool WindowTopmost(WindowId id) const;
  // How the window looks: title, frame and rectangles (std::out_of_range for an unknown window).
  const WindowLayout& LayoutOf(WindowId id) const { return windows_.At(id).layout; }
  // The client pixels as drawn so far (std::out_of_range for an unknown window).
  const Surface& ClientPixels(WindowId id) const { return windows_.At(id).target->surface(); }

  // ---- The screen: the desktop with every shown window, frames included.
  Surface Compose();
  // Writes Compose() as a PNG; throws std::runtime_error when it cannot.
  void Screenshot(const std::string& path);

  // ---- Host
  std::int64_t NowMs() override { return now_; }
  // Never blocks: with input pending it returns at once; with an event due first it runs that
  // (see Schedule); otherwise the clock jumps to the deadline. Without any it would wait forever,
  // which throws std::logic_error.
  void WaitForWork(std::optional<std::int64_t> deadline_ms) override;
  std::optional<InputEvent> NextInput() override;
  Size ScreenSize() override { return screen_; }
  Rect PrimaryArea() override { return {0, 0, screen_.w, screen_.h}; }
  bool OpenWindow(WindowId id, const WindowLayout& layout) override;
  void RemoveWindow(WindowId id) override;
  void SetWindowLayout(WindowId id, const WindowLayout& layout) override;
  void SetWindowVisible(WindowId id, bool visible) override;
  void SetTopmost(WindowId id) override;
  void SetSystemModal(WindowId id) override;
  DrawTarget& WindowTarget(WindowId id) override { return *windows_.At(id).target; }
  void ShowDrawn(WindowId id, const Rect& dirty) override;
  // FreeType over the font files: the reference the baked glyphs of the other hosts are made from.
  std::unique_ptr<GlyphSource> MakeGlyphSource() override;
  void SetCursorVisible(bool visible) override { cursor_visible_ = visible; }
  void SetPointerShape(PointerShape shape) override { pointer_ = shape; }
  bool AnotherCopyRunning() override { return another_copy_; }
  void RingBell() override { ++bells_; }
  std::optional<MessageAnswer> ShowSystemMessageBox(const MessageBoxRequest& request) override;
  bool EndSession() override;
  bool StartSound(const std::string& file, SoundOptions options) override;

 private:
  // The answer the simulated user gives to a box: from the queue for a box with a choice.
  MessageAnswer TakeAnswer(const MessageBoxRequest& request);
  // Once the layer's box is open and drawn: its screenshot, if one is queued, and the keys that
  // answer it, ahead of any input already pending. True if it answered.
  bool AnswerOpenBox();

  std::int64_t now_ = 0;
  Size screen_{640, 480};
  bool another_copy_ = false;
  std::set<std::string> sound_files_;  // upper case
  bool end_refused_ = false;
  std::deque<bool> answers_;
  std::deque<std::string> box_shots_;
  bool system_boxes_ = false;
  std::function<void(WindowId)> box_user_;
  std::optional<MessageBoxRequest> box_request_;  // the layer's box the simulated user is to answer
  WindowId box_window_ = kNoWindow;
  bool box_answered_ = false;
  std::function<bool(WindowId, const WindowLayout&)> open_fails_;
  std::deque<InputEvent> input_;
  std::multimap<std::int64_t, std::function<void()>> events_;  // by time, then as scheduled
  WindowStack windows_;
  WindowId system_modal_ = kNoWindow;
  bool cursor_visible_ = true;
  PointerShape pointer_ = PointerShape::kArrow;
  int bells_ = 0;
  std::vector<MessageBoxCall> boxes_;
  std::vector<std::string> sounds_requested_;
  std::vector<std::string> sounds_played_;
  int end_calls_ = 0;
  std::unique_ptr<TextRenderer> text_;  // for title bars; opened on the first screenshot
};

}  // namespace ui::sim
