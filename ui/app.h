// The program object of the layer: command line, previous-instance flag, ending the program, the
// yield, beep, message box, the screen object, and the event loop that the hosts drive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ui/geometry.h"
#include "ui/trace.h"

namespace ui {

class Host;
class Form;
class TextRenderer;
class WinApi;
class Timer;

// Native handles handed to the Windows functions; 0 is no handle.
using HWND = std::int32_t;
using HDC = std::int32_t;

// A failing operation of the layer. Only start-up traps it.
struct RuntimeError : std::runtime_error {
  RuntimeError(int error_number, const std::string& what)
      : std::runtime_error(what), number(error_number) {}
  int number;
};

// Thrown by App::End to unwind every handler at once. Core code never catches it.
struct ProgramEnded {};

// Message box and ExitWindows constants of the original platform.
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// The screen object: the whole desktop's size in twips and the screen-wide mouse pointer.
class ScreenObject {
 public:
  explicit ScreenObject(class App& app) : app_(app) {}
  int Width() const;
  int Height() const;
  int MousePointer() const { return mouse_pointer_; }
  void SetMousePointer(int value);

 private:
  App& app_;
  int mouse_pointer_ = 0;
};

class App {
 public:
  // trace may be null. Throws std::runtime_error when the fonts cannot be opened.
  App(Host& host, std::string command_line, TraceSink* trace = nullptr);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // ---- What the program uses
  const std::string& Command() const { return command_line_; }
  bool PrevInstance();
  // Ends the program at once: no further handler runs, not even the rest of the current one.
  [[noreturn]] void End();
  // Runs the events already pending (input first, then paints, then timers that are due), then
  // returns.
  void DoEvents();
  void Beep();
  int MsgBox(std::string_view prompt, int style, std::string_view title);
  ScreenObject& Screen() { return screen_; }
  WinApi& Api() { return *api_; }

  // ---- What the hosts use
  // Calls the program's start routine once.
  void Start(const std::function<void()>& main);
  bool Ended() const { return ended_; }
  // Dispatches everything pending or due at the host's current time; true if anything ran.
  bool RunPending();
  // The earliest deadline of an enabled timer, if any.
  std::optional<std::int64_t> NextDeadline() const;
  // The desktop loop: dispatch, then wait for the next deadline or input, until the program ends.
  void Run();

  // ---- What forms, controls and the Windows functions use
  Host& host() { return host_; }
  TextRenderer& text() { return *text_; }
  std::int64_t Now();
  void Trace(std::string ev, std::vector<std::pair<std::string, TraceValue>> fields = {});
  TraceSink* trace_sink() { return trace_; }
  void RegisterForm(Form* form);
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

 private:
  // Input, then paints, then due timers, presenting after each, until nothing is left to do.
  bool DispatchAll();
  bool DispatchInput();
  bool DispatchPaint();
  bool DispatchDueTimer();
  void PresentAll();
  void EndQuietly();
  Form* FormAt(int x, int y) const;

  Host& host_;
  std::string command_line_;
  TraceSink* trace_ = nullptr;
  std::unique_ptr<TextRenderer> text_;
  std::unique_ptr<WinApi> api_;
  ScreenObject screen_;
  std::vector<Form*> forms_;
  std::vector<Timer*> timers_;
  std::vector<Form*> paint_queue_;
  Form* active_ = nullptr;
  Form* system_modal_ = nullptr;
  int last_handle_ = 0;
  bool ended_ = false;
  bool started_ = false;
};

}  // namespace ui
