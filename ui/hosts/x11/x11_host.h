// The X11 host: the layer's Host spoken directly to the X server through XCB, with
// xkbcommon for the keyboard. It runs either as the desktop's screen saver (windows of its own,
// grabs, a single copy per display) or as a hack inside a window somebody else owns (XScreenSaver's
// mode: draw only). An app's main (apps/doodlix/) picks it from its table of hosts
// (ui/hosts/x11/x11_bootstrap.h), opens it, and runs the program on it.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/double_click.h"
#include "ui/layer/host.h"
#include "ui/hosts/x11/x11_atoms.h"
#include "ui/layer/program_info.h"
#include "ui/hosts/x11/x11_draw.h"
#include "ui/hosts/x11/x11_pixels.h"
#include "ui/kit/desktop/desktop_host.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace ui::x11 {

// Where the program draws: its own windows, or a window it is handed (hack mode).
struct HostMode {
  bool hack = false;
  xcb_window_t target = XCB_NONE;  // hack mode: the window to draw in; XCB_NONE: the root window
};

class X11Host final : public desktop::DesktopHost {
 public:
  X11Host(ProgramInfo program, HostMode mode);
  ~X11Host() override;
  X11Host(const X11Host&) = delete;
  X11Host& operator=(const X11Host&) = delete;

  // Connects to the display, picks the visual and, outside hack mode, takes the display's
  // single-copy selection. False with one line saying why (without the program's name) when the
  // program cannot run there.
  bool Open(std::string& error) override;
  // Gives the desktop back as it was: grabs released, cursor shown, windows gone, sound stopped,
  // connection closed. Called by the destructor too; safe to call more than once.
  void Close() override;
  // Once the X server has gone away (or broken the connection) while the program ran.
  std::string LostConnection() const override;

  // ---- Host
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
  void SetCursorVisible(bool visible) override;
  void SetPointerShape(PointerShape shape) override;
  bool AnotherCopyRunning() override { return another_copy_; }
  void RingBell() override;
  std::optional<MessageAnswer> ShowSystemMessageBox(const MessageBoxRequest& request) override;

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
  std::string ConnectError(int code, const char* display) const;
  bool PickVisual(std::string& error);
  void InternAtoms();
  xcb_timestamp_t ServerTime();

  // x11_focus.cpp
  void NoteFocus();
  void GiveFocusBack();
  bool WindowManagerRuns();

  // x11_monitors.cpp
  void ReadMonitors();

  // x11_windows.cpp
  Window* Find(WindowId id);
  Window* FindByXid(xcb_window_t xid);
  // The id of our window with this X id; kNoWindow when it is none of ours.
  WindowId IdByXid(xcb_window_t xid) const;
  void ApplyWindowProperties(const Window& w);
  void SetAbove(const Window& w);
  void Raise(xcb_window_t xid);
  void ScreenChanged();
  void FocusOwnerOf(const Window& box);
  void DestroyAllWindows();

  // x11_grab.cpp
  void TakeInput();
  void RetakeInputSoon();
  void NoteKeyboardHeld(bool held);
  void ReleaseInput();
  void HandOver();
  void EndHandOver();
  // The grab retries, the end of a locker's moment, a held-back raise and a lost selection, when
  // due; and when the next is.
  void KeepInputIfDue();
  std::optional<std::int64_t> KeepingDeadline() const;
  bool ModalShown();

  // x11_locker.cpp
  bool CoversEveryMonitor(const Rect& r) const;
  bool LockerShows(xcb_window_t w);
  bool KnownNonLocker(xcb_window_t w) const;
  void ForgetWindow(xcb_window_t w);
  bool WatchLocker(xcb_window_t other, bool override_redirect, const Rect& seen);
  void LockerGraceOver();
  void LockerFocusChanged(std::uint8_t mode, bool focus_in);
  void EndYield(bool take_back);

  // x11_keep.cpp
  void KeepOnTop(xcb_window_t other, bool override_redirect, const Rect& seen);
  // Raises what must stay on top: the system-modal window while it is shown, otherwise the shown
  // topmost windows. At most once every kRaiseEveryMs.
  void RaiseOnTopAgain();
  void KeepMapped(Window& w);
  void KeepPlaced(Window& w, const xcb_configure_notify_event_t& e);
  void KeepOnRoot(Window& w, xcb_window_t parent);

  // x11_events.cpp
  void HandleEvent(const xcb_generic_event_t* ev);
  void HandleKey(const xcb_key_press_event_t* ev);
  void HandleButton(const xcb_button_press_event_t* ev, bool press);
  void HandleMotion(const xcb_motion_notify_event_t* ev);
  void HandleXkb(const xcb_generic_event_t* ev);
  bool SetUpKeyboard(std::string& error);
  bool ReadKeymap();
  bool LoadKeymap();
  void FreeKeyboard();
  void Aim(InputEvent& in, xcb_window_t event_window, int event_x, int event_y, int root_x, int root_y);
  void Push(InputEvent ev) { pending_.push_back(ev); }

  // x11_instance.cpp
  void TakeSelection();
  void RetakeSelection();
  std::optional<xcb_timestamp_t> CopySince(xcb_window_t window);
  void ElderCopySaysSo(xcb_window_t elder);
  void GiveWayToElder();

  // x11_cursor.cpp
  void MakeCursors();
  xcb_cursor_t CurrentCursor() const;
  void ApplyCursor();

  HostMode mode_;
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

  // The root's size and the monitors' rectangles, kept up to date from RandR and the root's
  // ConfigureNotify.
  Size screen_size_;
  Rect primary_;
  std::vector<Rect> monitors_;  // empty: the one screen
  bool randr_ = false;
  std::uint8_t randr_event_base_ = 0;

  std::map<WindowId, Window> windows_;
  // An unmapped 1 x 1 window: owner of the selection, source of server timestamps.
  xcb_window_t helper_ = XCB_NONE;
  WindowId modal_ = kNoWindow;
  bool grabbed_ = false;                 // both grabs held on the system-modal window
  std::int64_t grab_next_try_ms_ = 0;     // the next try to take them; 0 when none is due
  std::int64_t grab_failing_since_ms_ = 0;
  std::int64_t keyboard_held_since_ms_ = 0;  // another client's grab seen since; 0 when not
  bool keyboard_held_said_ = false;           // said once a run (x11_grab.cpp)
  bool holding_keyboard_ = false;         // held on the root across a hand-over (x11_grab.cpp)
  // The screen locker given way to (x11_locker.cpp), and the end of its moment to take the
  // keyboard (0 once it has, or when there is none).
  xcb_window_t yielded_to_ = XCB_NONE;
  std::int64_t locker_grace_until_ms_ = 0;
  std::vector<xcb_window_t> non_lockers_;
  std::int64_t next_raise_ms_ = 0;  // the earliest time for the next raise of the saver
  std::int64_t raise_due_ms_ = 0;   // a raise held back until then; 0: none
  bool selection_lost_ = false;     // another client took DOODLIX_S<n>: take it back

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

  // Where the keyboard focus was when the program started, given back when it ends.
  std::optional<xcb_window_t> focus_before_;
  std::uint8_t focus_revert_before_ = XCB_INPUT_FOCUS_POINTER_ROOT;

  // The window last shown that should have the keyboard focus: set again once it is mapped, for
  // desktops without a window manager, where nobody else gives it the focus.
  xcb_window_t focus_on_map_ = XCB_NONE;

  DoubleClickRule clicks_;

  // Whether the last wait said the X connection or the signal descriptor has something to read
  // (x11_host.cpp's WaitForWork).
  bool x_readable_ = true;
  bool signals_readable_ = true;
  bool connection_lost_ = false;
  bool another_copy_ = false;
  xcb_timestamp_t since_ = 0;  // when this copy took the selection (x11_instance.cpp)
  bool gave_way_ = false;      // an elder copy was found running: this one ends

  std::array<xcb_atom_t, kAtomCount> atoms_{};
  xcb_atom_t Atom(AtomId id) const;
};

}  // namespace ui::x11
