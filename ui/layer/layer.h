// The layer's own side of the program object, for the layer's forms, controls and Windows
// functions and for the hosts: the trace, the text renderer and pictures, the form registry and
// handles, and the one loop that every host, the simulation, the tests and the fuzzer run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/app.h"
#include "ui/layer/bitmaps.h"
#include "ui/layer/host.h"
#include "ui/layer/trace.h"

namespace ui {

class Form;
class LayerMessageBox;
class TextRenderer;
class Timer;

class Layer {
 public:
  Layer(App& app, Host& host, TraceSink* trace);
  ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  App& app() { return app_; }
  Host& host() { return host_; }
  TextRenderer& text() { return *text_; }
  BitmapCache& bitmaps() { return bitmaps_; }
  std::int64_t Now() { return host_.NowMs(); }
  void Trace(std::string ev, std::vector<std::pair<std::string, TraceValue>> fields = {});
  // Whether records are kept: calls made every tick build their fields only then, so that a run
  // without a trace allocates nothing for it.
  bool Tracing() const { return trace_ != nullptr; }

  // ---- Start and the loop (for hosts)
  // Calls the program's start routine once, then runs what it left pending at that moment.
  void Start(const std::function<void()>& main);
  bool Ended() const { return ended_; }
  // The one loop: dispatches input, paints and due timers, and waits for the host's next input or
  // deadline, until the program ends or, given until_ms, the clock has reached it and what is due
  // then has run. It checks the host and itself as it goes (std::logic_error when a check fails):
  // the clock never goes back, no timer fires before its deadline, no due timer is left waiting,
  // and no dispatching goes on without end at one moment.
  // Left at until_ms, the loop stays at its wait: the next RunUntil enters it there again, at the
  // host's WaitForWork, so that a run driven in steps asks its host exactly what a run driven once
  // does, and its record replays as one run.
  void RunUntil(std::optional<std::int64_t> until_ms) { Loop(until_ms, nullptr); }
  // For a driver that acts from inside the host's wait (a simulation's scheduled event): the loop
  // returns at its next wait, once what is pending then has run, as RunUntil does at its moment.
  void ReturnAtNextWait() { return_at_wait_ = true; }
  // The earliest deadline of an enabled timer that is not running, if any.
  std::optional<std::int64_t> NextDeadline() const;

  // ---- For the App
  void DispatchPending();  // the yield
  [[noreturn]] void End();
  void EndQuietly();
  int MsgBox(std::string_view prompt, int style, std::string_view title);

  // ---- Form registry and handles (for forms, controls and the Windows functions)
  void RegisterForm(Form* form) { forms_.push_back(form); }
  Form* FindFormByWindow(HWND hwnd) const;
  const std::vector<Form*>& forms() const { return forms_; }
  Form* ActiveForm() const { return active_; }
  void SetActiveForm(Form* form) { active_ = form; }
  Form* SystemModalForm() const { return system_modal_; }
  void SetSystemModalForm(Form* form);
  void FormUnloaded(Form* form);
  void RequestPaint(Form* form);
  int NewHandle() { return ++last_handle_; }
  void RegisterTimer(Timer* timer) { timers_.push_back(timer); }
  // Throws std::logic_error when a timer is about to fire before its deadline.
  void CheckNotEarly(const Timer& timer, std::int64_t deadline_ms);

 private:
  // The loop of RunUntil; with `done` it runs inside a handler (the layer's own message box) until
  // done() says so, and lets the end and errors pass up to the handler's caller.
  void Loop(std::optional<std::int64_t> until_ms, const std::function<bool()>& done);
  // Everything pending or due, with the end when no window is left; traps the end and errors.
  void RunPending();
  // Shows the layer's own box and waits for its answer; 0 when its window cannot be made.
  int RunOwnMessageBox(const MessageBoxRequest& request);
  // Input, then paints, then due timers, showing what was drawn after each, until nothing is left.
  bool DispatchAll();
  bool DispatchInput();
  bool DispatchPaint();
  bool DispatchDueTimer();
  void DeliverMouse(const InputEvent& ev);
  void FollowScreen();
  void ShowAllDrawn();
  std::int64_t CheckedNow();

  App& app_;
  Host& host_;
  bool at_wait_ = false;         // the loop of RunUntil was left at its wait
  bool return_at_wait_ = false;  // ReturnAtNextWait was called
  TraceSink* trace_ = nullptr;
  std::unique_ptr<TextRenderer> text_;
  BitmapCache bitmaps_;
  std::vector<Form*> forms_;
  std::vector<Timer*> timers_;
  std::vector<Form*> paint_queue_;
  Form* active_ = nullptr;
  Form* system_modal_ = nullptr;
  // The layer's message box while it is open: it takes the keys, and no paint or timer runs.
  LayerMessageBox* open_box_ = nullptr;
  int last_handle_ = 0;
  bool ended_ = false;
  bool started_ = false;
  // The loop's checks.
  std::int64_t last_now_ = 0;          // the latest clock reading
  std::int64_t idle_checked_at_ = -1;  // when the timers were last found with none due
  std::int64_t spin_instant_ = -1;     // the moment the dispatches are counted at
  long spin_dispatches_ = 0;
};

// The layer behind the program object (a friend of App).
inline Layer& LayerOf(App& app) { return *app.layer_; }

}  // namespace ui
