// The host interface: everything the layer needs from the machine it runs on, in the program's own
// terms. One implementation per folder under ui/hosts/ (sim/ for tests and doodlix-sim, x11/ and
// wayland/ for the desktops, win32/ for Windows, web/ for a web page); docs/design.md says where a
// new one goes. The core never
// includes this file, and a host includes no program: it gets the program through ui/entry.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/geometry.h"

namespace ui {

class DrawTarget;
class GlyphSource;
struct Image;

// A window of the layer, numbered by the layer; kNoWindow is none.
using WindowId = int;
inline constexpr WindowId kNoWindow = -1;

// The whole-screen mouse pointer.
enum class PointerShape { kArrow, kHourglass };

// One input event as the host delivers it. Keys come already split the way the program sees them:
// a key code for KeyDown, and a character code for KeyPress where the key makes one (ui/kit/keys.h).
// Mouse events name the window under the pointer and are in that window's client coordinates; a
// host that cannot tell the window says kNoWindow and gives screen coordinates. A key or mouse
// event that another program made up (X's send_event, a page's untrusted event) is marked `sent`
// where the system tells: the layer drops it, so that only the user's own keyboard and mouse act.
struct InputEvent {
  enum class Kind {
    kKey,            // key_code, shift, char_code; window: where the keyboard focus is, if known
    kMouseMove,      // window, x, y, shift
    kClick,          // window, x, y, shift: a button went up without being a double click
    kDblClick,       // window, x, y, shift: the second press of a double click
    kExpose,         // window: part of it was uncovered and its pixels are lost
    kScreenChanged,  // the screen's size or monitors changed (ScreenSize, PrimaryArea anew)
    kQuit,           // the session, a signal or the window manager asks the program to end
  };
  Kind kind = Kind::kKey;
  int key_code = 0;              // kKey: virtual-key code (ui/geometry.h, namespace key)
  int shift = 0;                 // kKey and mouse: 1 Shift + 2 Ctrl + 4 Alt
  int char_code = -1;            // kKey: the character it produces, or -1 for none
  WindowId window = kNoWindow;
  int x = 0;                     // mouse: client pixels of `window` (screen pixels for kNoWindow)
  int y = 0;
  bool sent = false;             // kKey and mouse: sent by another program, not typed or moved
};

// What kind of window the layer asks for; the host gives it the frame and stacking that go with it.
enum class WindowRole {
  kForm,        // a form of the program
  kMessageBox,  // the layer's own message box, modal within the program and owned by `owner`
};

// How a window looks from outside: its frame kind, outer rectangle and client rectangle, both in
// screen pixels (the client rectangle is where the layer's drawing and the mouse coordinates go).
struct WindowLayout {
  std::string title;
  bool dialog_frame = false;     // false: borderless
  Rect outer;
  Rect client;
  const Image* icon = nullptr;   // the window's icon, if it has one
  WindowRole role = WindowRole::kForm;
  WindowId owner = kNoWindow;    // kMessageBox: the window it belongs to
};

// A message box as the program asked for it, decoded from the program's style value once, by the
// layer.
enum class MessageButtons { kOk, kOkCancel, kAbortRetryIgnore, kYesNoCancel, kYesNo, kRetryCancel };
enum class MessageIcon { kNone, kStop, kQuestion, kExclamation, kInformation };
// The buttons; the numbers are the answers the program reads.
enum class MessageAnswer { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

struct MessageBoxRequest {
  WindowId owner = kNoWindow;  // the program's window it belongs to (the system-modal or active one)
  std::string text;
  std::string title;
  MessageButtons buttons = MessageButtons::kOk;
  MessageIcon icon = MessageIcon::kNone;
  int default_button = 0;      // 0 the first button, 1 the second, 2 the third
};

// How a sound is played.
struct SoundOptions {
  bool asynchronous = false;   // return at once and play in the background
  bool no_default = false;     // a missing file plays nothing (not the system's default sound)
};

class Host {
 public:
  virtual ~Host() = default;

  // ---- Lifetime, for the app that runs the program on it (ui/run/host_table.h)
  // Connects to the machine (the display, the compositor, the window system) and takes what the
  // program needs of it first; false with one line saying why (without the program's name) when
  // the program cannot run there. A host that needs nothing opened returns true.
  virtual bool Open(std::string& error) { (void)error; return true; }
  // Gives the desktop back as it was, however the program ended: grabs released, cursor shown,
  // windows gone, connection closed. Safe to call more than once, and after a failed Open.
  virtual void Close() {}
  // Why the connection to the machine went away while the program ran, as one line; empty when
  // it did not (and for a host without one).
  virtual std::string LostConnection() const { return {}; }
  // Open failed because nothing answers where the environment points (a stale display name), so
  // that the app may name another host that can run here.
  virtual bool NothingAnswers() const { return false; }

  // ---- Clock and waiting
  // Program time in milliseconds since the host opened; it never goes backwards.
  virtual std::int64_t NowMs() = 0;
  // Returns once input is pending or the clock has reached the deadline (none: once input is pending).
  virtual void WaitForWork(std::optional<std::int64_t> deadline_ms) = 0;
  // Takes the next pending input event, if any, without blocking.
  virtual std::optional<InputEvent> NextInput() = 0;

  // ---- Screen
  // The whole area the saver covers (every monitor, or the window handed to a hack or preview), in
  // pixels from (0, 0); after a change the host queues kScreenChanged.
  virtual Size ScreenSize() = 0;
  // The primary monitor inside ScreenSize, where dialogs are placed.
  virtual Rect PrimaryArea() = 0;

  // ---- Windows: opened hidden when a form loads (or the layer's message box opens), removed when
  // it unloads.
  // Makes the window and its drawing target; false when the system cannot (the layer then raises
  // a run-time error).
  virtual bool OpenWindow(WindowId id, const WindowLayout& layout) = 0;
  // Takes the window and its drawing target away; input already queued for it may still name it.
  virtual void RemoveWindow(WindowId id) = 0;
  // Gives the window a new title, icon or rectangles; a new client size resizes its target, whose
  // pixels the layer then draws anew.
  virtual void SetWindowLayout(WindowId id, const WindowLayout& layout) = 0;
  // Shows or hides the window; a shown window is raised above the program's other windows.
  virtual void SetWindowVisible(WindowId id, bool visible) = 0;
  // Keeps the window above all windows that are not topmost, for as long as it exists.
  virtual void SetTopmost(WindowId id) = 0;
  // Lets the window alone get input (raised, focused, keyboard and mouse held while it exists and
  // is shown); kNoWindow lets go.
  virtual void SetSystemModal(WindowId id) = 0;

  // ---- Drawing
  // The drawing target of the window's client area, from OpenWindow to RemoveWindow; the layer
  // draws nothing else on the screen.
  virtual DrawTarget& WindowTarget(WindowId id) = 0;
  // The layer has finished drawing `dirty` (client pixels) for now; a host that draws off-screen
  // shows that part, one that draws on the screen flushes its requests.
  virtual void ShowDrawn(WindowId id, const Rect& dirty) = 0;
  // The glyphs the layer draws text with, asked for once: FreeType over the font files, or the
  // glyphs baked into the program (ui/layer/text.h). Throws std::runtime_error with a clear message
  // when they cannot be had.
  virtual std::unique_ptr<GlyphSource> MakeGlyphSource() = 0;

  // ---- Cursor and pointer
  // Moves a system-kept cursor display count by one (up when show) and returns the new count; a
  // host whose system keeps none returns nullopt, and the layer keeps the count itself.
  virtual std::optional<int> StepSystemCursorCount(bool show) { (void)show; return std::nullopt; }
  // Shows or hides the mouse cursor over the whole screen (called when the layer keeps the count).
  virtual void SetCursorVisible(bool visible) = 0;
  // Sets the pointer shown over the whole screen.
  virtual void SetPointerShape(PointerShape shape) = 0;

  // ---- Services of the system
  // Another copy of the program already runs on this display or desktop.
  virtual bool AnotherCopyRunning() = 0;
  // Sounds the system's bell once, without waiting.
  virtual void RingBell() = 0;
  // Shows the system's own modal message box and returns the button pressed; nullopt when the
  // system has none, and the layer then draws its own box (modal within the program).
  virtual std::optional<MessageAnswer> ShowSystemMessageBox(const MessageBoxRequest& request) = 0;
  // Asks the desktop session to end; false when it refuses or cannot be asked.
  virtual bool EndSession() = 0;
  // Starts playing a sound file; false when nothing is played.
  virtual bool StartSound(const std::string& file, SoundOptions options) = 0;
};

}  // namespace ui
