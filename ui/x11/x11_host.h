// The desktop host: the layer's Host spoken directly to the X server through XCB, with
// xkbcommon for the keyboard. It runs either as the desktop's screen saver (windows of its own,
// grabs, a single copy per display) or as a hack inside a window somebody else owns (XScreenSaver's
// mode: draw only). apps/doodlix/doodlix_main.cpp builds one, opens it, and runs the program on it.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/double_click.h"
#include "ui/host.h"
#include "ui/program_info.h"
#include "ui/x11/x11_draw.h"
#include "ui/x11/x11_pixels.h"
#include "ui/x11/x11_sound.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace ui::x11 {

// Where the program draws: its own windows, or a window it is handed (hack mode).
struct HostMode {
  bool hack = false;
  xcb_window_t target = XCB_NONE;  // hack mode: the window to draw in; XCB_NONE: the root window
};

class X11Host final : public ui::Host {
 public:
  X11Host(ProgramInfo program, HostMode mode);
  ~X11Host() override;
  X11Host(const X11Host&) = delete;
  X11Host& operator=(const X11Host&) = delete;

  // Connects to the display, picks the visual and, outside hack mode, takes the display's
  // single-copy selection. False with one line saying why when the program cannot run there.
  bool Open(std::string& error);
  // Gives the desktop back as it was: grabs released, cursor shown, windows gone, sound stopped,
  // connection closed. Called by the destructor too; safe to call more than once.
  void Close();

  // ---- Host
  std::int64_t NowMs() override;
  void WaitForWork(std::optional<std::int64_t> deadline_ms) override;
  std::optional<InputEvent> NextInput() override;
  Size ScreenSize() override;
  Rect PrimaryArea() override;
  bool OpenWindow(WindowId id, const WindowLayout& layout) override;
  void RemoveWindow(WindowId id) override;
  void SetWindowLayout(WindowId id, const WindowLayout& layout) override;
  void SetWindowVisible(WindowId id, bool visible) override;
  void SetTopmost(WindowId id) override;
  void SetSystemModal(WindowId id) override;
  DrawTarget& WindowTarget(WindowId id) override;
  void ShowDrawn(WindowId id, const Rect& dirty) override;
  // The glyphs baked into the program: the desktop opens no font file.
  std::unique_ptr<GlyphSource> MakeGlyphSource() override;
  void SetCursorVisible(bool visible) override;
  void SetPointerShape(PointerShape shape) override;
  bool AnotherCopyRunning() override { return another_copy_; }
  void RingBell() override;
  std::optional<MessageAnswer> ShowSystemMessageBox(const MessageBoxRequest& request) override;
  bool EndSession() override;
  bool StartSound(const std::string& file, SoundOptions options) override;

 private:
  struct Window {
    xcb_window_t xid = XCB_NONE;
    WindowLayout layout;
    bool visible = false;
    bool own = true;       // false: the window we were handed in hack mode
    bool managed = false;  // a framed window the window manager places
    bool topmost = false;  // kept above every window that is not topmost, for as long as it exists
    int width = 0;         // the X window's size: the client area
    int height = 0;
    std::unique_ptr<ServerTarget> target;
  };

  // x11_host.cpp
  bool Connect(std::string& error);
  bool PickVisual(std::string& error);
  void InternAtoms();
  xcb_timestamp_t ServerTime();

  // x11_monitors.cpp
  void ReadMonitors();

  // x11_windows.cpp
  Window* Find(WindowId id);
  Window* FindByXid(xcb_window_t xid);
  void ApplyWindowProperties(const Window& w);
  void SetAbove(const Window& w);
  void Raise(xcb_window_t xid);
  void ScreenChanged();
  void DestroyAllWindows();

  // x11_grab.cpp
  void TakeInput();
  void ReleaseInput();
  void KeepOnTop(xcb_window_t other, bool override_redirect, bool mapped, const xcb_rectangle_t& r);
  // Raises what must stay on top: the system-modal window while it is shown, otherwise the shown
  // topmost windows. At most once every kRaiseEveryMs.
  void RaiseOnTopAgain();
  // The grab retries, the locker check and a held-back raise, when due; and when the next is.
  void KeepInputIfDue();
  std::optional<std::int64_t> KeepingDeadline() const;
  bool ModalShown();

  // x11_events.cpp
  void HandleEvent(const xcb_generic_event_t* ev);
  void HandleKey(const xcb_key_press_event_t* ev);
  void HandleButton(const xcb_button_press_event_t* ev, bool press);
  void HandleMotion(const xcb_motion_notify_event_t* ev);
  void HandleXkb(const xcb_generic_event_t* ev);
  bool SetUpKeyboard(std::string& error);
  bool ReadKeymap();
  void FreeKeyboard();
  void Aim(InputEvent& in, xcb_window_t event_window, int event_x, int event_y, int root_x, int root_y);
  void Push(InputEvent ev) { pending_.push_back(ev); }

  // x11_instance.cpp
  void TakeSelection();

  // x11_cursor.cpp
  void MakeCursors();
  xcb_cursor_t CurrentCursor() const;
  void ApplyCursor();

  // x11_signals.cpp
  bool WatchSignals(std::string& error);
  bool DrainSignals();

  ProgramInfo program_;
  HostMode mode_;
  bool open_ = false;
  xcb_connection_t* conn_ = nullptr;
  const xcb_setup_t* setup_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  int screen_number_ = 0;
  xcb_visualid_t visual_ = 0;
  std::uint8_t depth_ = 0;
  xcb_colormap_t colormap_ = XCB_NONE;
  bool own_colormap_ = false;
  PixelFormat format_;
  std::unique_ptr<ServerCanvas> canvas_;  // pixmaps, glyphs and the drawing contexts
  NoTarget null_target_;
  std::int64_t start_ns_ = 0;

  // The root's size and the monitors' rectangles, kept up to date from RandR and the root's
  // ConfigureNotify.
  Size screen_size_;
  Rect primary_;
  bool randr_ = false;
  std::uint8_t randr_event_base_ = 0;

  std::map<WindowId, Window> windows_;
  // An unmapped 1 x 1 window: owner of the selection, source of server timestamps.
  xcb_window_t helper_ = XCB_NONE;
  WindowId modal_ = kNoWindow;
  bool grabbed_ = false;
  std::int64_t grab_retry_until_ms_ = 0;  // retries until then; 0 when none is due
  std::int64_t grab_next_try_ms_ = 0;
  // A full-screen window of another client that came above the saver without asking (a screen
  // locker): while it is mapped the saver gives way instead of fighting it for the top.
  xcb_window_t yielded_to_ = XCB_NONE;
  std::int64_t locker_check_ms_ = 0;  // when to see whether it took the keyboard; 0: not due
  std::int64_t next_raise_ms_ = 0;    // the earliest time for the next raise of the saver
  std::int64_t raise_due_ms_ = 0;     // a raise held back until then; 0: none

  bool cursor_visible_ = true;
  bool wait_pointer_ = false;
  xcb_cursor_t blank_cursor_ = XCB_NONE;
  xcb_cursor_t arrow_cursor_ = XCB_NONE;
  xcb_cursor_t wait_cursor_ = XCB_NONE;

  xkb_context* xkb_context_ = nullptr;
  xkb_keymap* xkb_keymap_ = nullptr;
  xkb_state* xkb_state_ = nullptr;
  std::int32_t keyboard_device_ = -1;
  std::uint8_t xkb_event_base_ = 0;

  // The window last shown that should have the keyboard focus: set again once it is mapped, for
  // desktops without a window manager, where nobody else gives it the focus.
  xcb_window_t focus_on_map_ = XCB_NONE;

  DoubleClickRule clicks_;

  std::deque<InputEvent> pending_;
  int signal_fd_ = -1;
  bool another_copy_ = false;

  std::map<std::string, xcb_atom_t> atoms_;
  xcb_atom_t Atom(const char* name) const;

  SoundPlayer sound_;
};

}  // namespace ui::x11
