// The host interface: everything the layer needs from the machine it runs on. One implementation per
// folder under ui/ (sim/ for tests and doodlix-sim, sdl/ for the desktop). The core never includes
// this file; it sees only the layer's forms, controls and Windows functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/geometry.h"
#include "ui/surface.h"

namespace ui {

using WindowId = int;

// One input event as the host delivers it. Keys come already split the way the original platform
// splits them: a key code for KeyDown, and a character code for KeyPress where the key makes one.
struct InputEvent {
  enum class Kind { kKey, kMouseMove, kClick, kDblClick, kExpose, kQuit };
  Kind kind = Kind::kKey;
  int key_code = 0;      // kKey: virtual-key code
  int shift = 0;         // kKey and mouse: shift state, 1 Shift + 2 Ctrl + 4 Alt
  int char_code = -1;    // kKey: the character it produces, or -1 for none
  int x = 0;             // mouse: screen pixels
  int y = 0;
  WindowId window = -1;  // the window it was aimed at, or -1 for "the active window"
};

// How a window looks from outside: its frame kind, outer rectangle and client rectangle, both in
// screen pixels.
struct WindowLayout {
  std::string title;
  bool dialog_frame = false;  // false: borderless
  Rect outer;
  Rect client;
  const struct Image* icon = nullptr;  // the window's icon, if it has one
};

class Host {
 public:
  virtual ~Host() = default;

  // --- Clock and waiting
  // Program time in milliseconds; never goes backwards.
  virtual std::int64_t NowMs() = 0;
  // Returns once input is pending or the absolute deadline has come (no deadline: input only).
  // Only the desktop host really waits; the simulation host moves its clock instead.
  virtual void WaitForWork(std::optional<std::int64_t> deadline_ms) = 0;
  // The next pending input event, if any; never blocks.
  virtual std::optional<InputEvent> NextInput() = 0;

  // --- Screen
  // The whole area the saver covers (all monitors), in pixels from (0, 0).
  virtual Size ScreenSize() = 0;
  // The primary monitor, where dialogs are placed.
  virtual Rect PrimaryArea() = 0;

  // --- Windows: created hidden when a form loads, destroyed when it unloads.
  // Creating may fail (the host then returns false and the layer raises a run-time error).
  virtual bool CreateWindow(WindowId id, const WindowLayout& layout) = 0;
  virtual void DestroyWindow(WindowId id) = 0;
  virtual void SetWindowLayout(WindowId id, const WindowLayout& layout) = 0;
  virtual void SetWindowVisible(WindowId id, bool visible) = 0;
  // Puts the window above all windows that are not topmost, for as long as it exists.
  virtual void SetTopmost(WindowId id) = 0;
  // The window alone gets input: raised, focused, keyboard and mouse grabbed while it exists.
  // id -1 releases it.
  virtual void SetSystemModal(WindowId id) = 0;
  // Shows the window's client pixels; only `dirty` (client coordinates) has changed since the last
  // call, so a host may send just that part to the screen.
  virtual void Present(WindowId id, const Surface& client, const Rect& dirty) = 0;

  // --- Cursor and pointer
  virtual void SetCursorVisible(bool visible) = 0;
  // 11: the wait (hourglass) pointer; anything else: the default arrow.
  virtual void SetPointerShape(int pointer) = 0;

  // --- Services of the system
  // Another copy of the program is already running (the previous-instance flag).
  virtual bool AnotherCopyRunning() = 0;
  virtual void Beep() = 0;
  // A modal message box; returns the button pressed (6 Yes, 7 No, 1 OK).
  virtual int MessageBox(const std::string& text, const std::string& title, int style) = 0;
  // Asks the desktop session to end; false when it refuses or cannot be asked.
  virtual bool ExitWindows() = 0;
  // Starts playing a sound file without waiting; false when nothing is played.
  virtual bool PlaySound(const std::string& file, int flags) = 0;
};

}  // namespace ui
