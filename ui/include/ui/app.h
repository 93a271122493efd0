// The program object of the layer as the program sees it: command line, previous-instance flag,
// ending the program, the yield, beep, message box, the screen object and the Windows functions.
// What the layer and the hosts use besides (the loop, the form registry, the handles) is the
// Layer that LayerOf(app) gives, declared in ui/layer/layer.h, which the program cannot include.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ui {

class Host;
class Layer;
class TraceSink;
class WinApi;

// Native handles handed to the Windows functions; 0 is no handle.
using HWND = std::int32_t;
using HDC = std::int32_t;

// A failing operation of the layer. Only start-up traps it.
struct RuntimeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown by App::End to unwind every handler at once. Core code never catches it.
struct ProgramEnded {};

// Message box answers of the original platform.
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// The screen object: the primary monitor's size in twips and the screen-wide mouse pointer.
class ScreenObject {
 public:
  explicit ScreenObject(class App& app) : app_(app) {}
  int Width() const;
  int Height() const;
  // 11 the hourglass, anything else the default arrow.
  void SetMousePointer(int value);

 private:
  App& app_;
};

class App {
 public:
  // trace may be null. Throws std::runtime_error when the fonts cannot be opened.
  App(Host& host, std::string command_line, TraceSink* trace = nullptr);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const std::string& Command() const { return command_line_; }
  bool PrevInstance();
  // Ends the program at once: no further handler runs, not even the rest of the current one.
  [[noreturn]] void End();
  // Runs the events already pending (input first, then paints, then timers that are due), then
  // returns.
  void DoEvents();
  void Beep();
  // A modal message box; style: buttons (0 OK ... 4 Yes/No, 5 Retry/Cancel) + icon (16 stop,
  // 32 question, 48 exclamation, 64 information) + default button (0, 256, 512). Returns the
  // button pressed (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No).
  int MsgBox(std::string_view prompt, int style, std::string_view title);
  ScreenObject& Screen() { return screen_; }
  WinApi& Api() { return *api_; }

 private:
  // The layer's own side of the program object, for the layer and the hosts (ui/layer/layer.h).
  friend Layer& LayerOf(App& app);

  std::string command_line_;
  std::unique_ptr<Layer> layer_;
  ScreenObject screen_;
  std::unique_ptr<WinApi> api_;
};

}  // namespace ui
