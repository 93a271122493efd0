// The Wayland host: the layer's Host spoken to a Wayland compositor through libwayland-client,
// with xkbcommon for the keyboard. The saver is one overlay layer surface per output (where the
// compositor offers layer-shell), holding the keyboard; the program's other windows are xdg
// toplevels. Every window draws into memory (ui::SurfaceTarget) and shows what changed through
// wl_shm buffers the compositor has given back. An app's main (apps/doodlix/) picks it from its
// table of hosts (ui/hosts/wayland/wayland_bootstrap.h), opens it, and runs the program on it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/double_click.h"
#include "ui/layer/host.h"
#include "ui/layer/program_info.h"
#include "ui/layer/surface_target.h"
#include "ui/layer/text.h"
#include "ui/hosts/wayland/wayland_buffers.h"
#include "ui/hosts/wayland/wayland_scale.h"
#include "ui/kit/desktop/desktop_host.h"

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_keyboard;
struct wl_pointer;
struct wl_output;
struct wl_surface;
struct wl_cursor_theme;
struct xdg_activation_v1;
struct xdg_activation_token_v1;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zxdg_decoration_manager_v1;
struct wp_viewporter;
struct wp_viewport;
struct zxdg_toplevel_decoration_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace ui::wayland {

class WaylandHost final : public desktop::DesktopHost {
 public:
  explicit WaylandHost(ProgramInfo program);
  ~WaylandHost() override;
  WaylandHost(const WaylandHost&) = delete;
  WaylandHost& operator=(const WaylandHost&) = delete;

  // Connects to the compositor WAYLAND_DISPLAY names, binds what it offers, reads the outputs and
  // takes the compositor's single-copy lock. False with one sentence saying why when the program
  // cannot run there.
  bool Open(std::string& error) override;
  // Open failed because no compositor is at the socket WAYLAND_DISPLAY names (none there, or
  // nobody answering on it).
  bool NothingAnswers() const override { return no_compositor_; }
  // The compositor gone, or a protocol error it reported, in one sentence.
  std::string LostConnection() const override { return lost_; }
  // Surfaces gone, sound stopped, connection closed (and with it the keyboard given back). Called
  // by the destructor too; safe to call more than once.
  void Close() override;

  // ---- Host
  void WaitForWork(std::optional<std::int64_t> deadline_ms) override;
  std::optional<InputEvent> NextInput() override;
  Size ScreenSize() override { return screen_size_; }
  Rect PrimaryArea() override { return primary_; }
  bool OpenWindow(WindowId id, const WindowLayout& layout) override;
  void RemoveWindow(WindowId id) override;
  void SetWindowLayout(WindowId id, const WindowLayout& layout) override;
  void SetWindowVisible(WindowId id, bool visible) override;
  // A compositor keeps its own stacking: layer surfaces are above every toplevel already, and a
  // toplevel cannot ask to stay on top.
  void SetTopmost(WindowId id) override { (void)id; }
  // The saver's layer surface holds the keyboard by its own kind; a toplevel cannot hold input.
  void SetSystemModal(WindowId id) override { (void)id; }
  DrawTarget& WindowTarget(WindowId id) override;
  void ShowDrawn(WindowId id, const Rect& dirty) override;
  void SetCursorVisible(bool visible) override;
  void SetPointerShape(PointerShape shape) override;
  bool AnotherCopyRunning() override { return another_copy_; }
  void RingBell() override;
  std::optional<MessageAnswer> ShowSystemMessageBox(const MessageBoxRequest& request) override;

 private:
  struct Output {
    WaylandHost* host = nullptr;
    std::uint32_t name = 0;  // the registry's
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    Rect logical;            // in the compositor's logical pixels (xdg-output)
    Size mode;               // the current mode, for compositors without xdg-output
    int scale = 1;
    bool have_xdg = false;   // logical rectangle from xdg-output
    bool known = false;      // its first description is complete
    OutputPixels pixels;     // its rectangle in design pixels and how they are drawn (ReadScreen)
  };

  // One wl_surface showing part of a window's client area: a layer surface of the saver on one
  // output, or a toplevel (the whole client area).
  struct Pane {
    WaylandHost* host = nullptr;
    WindowId window = kNoWindow;
    Output* output = nullptr;  // the saver's output; null for a toplevel
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    xdg_surface* xdg = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    wp_viewport* viewport = nullptr;  // a saver's buffer of an output's real size (wayland_scale.h)
    Size logical;              // with a viewport: the surface's size in logical pixels
    Rect area;                 // the part of the window it shows, in client pixels
    int scale = 1;             // buffer pixels per design pixel, each way
    bool configured = false;   // the compositor has configured it: buffers may be attached
    bool shown = false;        // a buffer has been committed: the compositor maps it
    Size offered;              // the size a toplevel's last configure gave, (0, 0) for its choice
    xdg_activation_token_v1* activation = nullptr;  // asked for, to be given the keyboard
    Rect damage;               // drawn since the last commit, in design pixels of the surface
    BufferSet buffers;
    // A toplevel that draws its own frame (the compositor draws none): the surface is the
    // window's outer rectangle, the frame drawn into `framed` with the client copied inside at
    // `inset`. Without a frame of its own the surface is the client area and `inset` is (0, 0).
    bool own_frame = false;
    bool activated = false;    // the compositor's focus: the title bar drawn active
    int inset_x = 0;
    int inset_y = 0;
    std::unique_ptr<SurfaceTarget> framed;
  };

  struct Window {
    WindowLayout layout;
    bool visible = false;
    bool saver = false;  // borderless: covers the screen
    bool spans = false;  // the saver as one toplevel over all the outputs (wayland_windows.cpp)
    std::unique_ptr<SurfaceTarget> target;
    std::vector<std::unique_ptr<Pane>> panes;
  };

  struct Seat {
    WaylandHost* host = nullptr;
    std::uint32_t name = 0;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    wl_surface* key_focus = nullptr;
    wl_surface* pointer_focus = nullptr;
    std::uint32_t enter_serial = 0;
    std::uint32_t key_serial = 0;  // of the last key pressed, for an activation
    int pointer_x = 0;  // surface-local, in design pixels
    int pointer_y = 0;
  };

  // wayland_host.cpp
  void BindGlobal(wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
  void RemoveGlobal(std::uint32_t name);
  bool Dispatch();  // reads and dispatches what is there without blocking; false when the display is gone
  void NoteLost();  // the connection failed: why, in lost_

  // wayland_outputs.cpp
  void AddOutput(std::uint32_t name, wl_output* output);
  void WatchOutput(Output& o);
  void OutputDone(Output& o);
  void ReadScreen();
  void ScreenChanged();

  // wayland_windows.cpp
  Window* Find(WindowId id);
  Pane* PaneOf(wl_surface* surface);
  void ShowPanes(WindowId id, Window& w);
  void HidePanes(Window& w);
  void AddSaverPane(WindowId id, Window& w, Output& o);
  void AddToplevelPane(WindowId id, Window& w);
  void MakeToplevel(Pane& p, const std::string& title, wl_output* fullscreen_on);
  void PaneConfigured(Pane& p);
  void SetOwnFrame(Pane& p, bool own);
  void DrawOwnFrame(Pane& p);
  void DestroyPane(Pane& p);
  void Present(Pane& p);
  void SpanScreen(Window& w, Pane& keep);
  void FitSpanningPane(Window& w);
  void RetirePanes(Window& w);
  void EndHandOver();
  void AskForKeyboard(Pane& p);
  void KeyTypedDuringHandOver();

  // wayland_seat.cpp
  void AddSeat(std::uint32_t name, wl_seat* seat);
  void SeatCapabilities(Seat& s, std::uint32_t caps);
  void FreeSeat(Seat& s);
  void KeyEvent(Seat& s, std::uint32_t key);
  int ShiftOf(const Seat& s) const;
  void PointerMoved(Seat& s);
  void PointerButton(Seat& s, std::uint32_t serial, std::uint32_t button, bool press);
  // The pane's point (surface pixels) in its window's client pixels; false over a frame of its own.
  static bool ClientPoint(const Pane& p, int x, int y, int& cx, int& cy);
  void ApplyCursor(Seat& s);
  void ForgetSurface(wl_surface* surface);

  // wayland_instance.cpp
  void TakeLock();

  // wayland_seat.cpp
  bool HasKeyboard(const Window& w) const;

  void Push(InputEvent ev) { pending_.push_back(ev); }

  std::string display_name_;  // WAYLAND_DISPLAY as given
  std::string socket_path_;   // the socket it names
  bool no_compositor_ = false;
  std::string lost_;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wm_base_ = nullptr;
  zxdg_output_manager_v1* output_manager_ = nullptr;
  zwlr_layer_shell_v1* layer_shell_ = nullptr;
  xdg_activation_v1* activation_ = nullptr;
  zxdg_decoration_manager_v1* decoration_manager_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  std::unique_ptr<TextRenderer> title_text_;  // the title bars of frames of our own
  bool said_no_layer_shell_ = false;
  // The saver, a toplevel where there is no layer-shell, lost the keyboard: the program ends
  // unless the focus is on one of ours again once a round trip has brought what followed.
  bool focus_lost_ = false;

  std::vector<std::unique_ptr<Output>> outputs_;
  Size screen_size_;
  Rect primary_;
  int origin_x_ = 0;  // the logical position of the screen's (0, 0)
  int origin_y_ = 0;

  std::map<WindowId, Window> windows_;
  // The hand-over: the saver's panes, gone from its window but kept on the screen with the
  // keyboard until a window of ours has it (wayland_windows.cpp). Keys they get meanwhile carry
  // no window, and the layer gives them to the active one, as on X11.
  std::vector<std::unique_ptr<Pane>> leaving_;
  std::int64_t leaving_until_ms_ = 0;
  bool hand_over_done_ = false;  // let them go at the next turn of the loop
  std::vector<std::unique_ptr<Seat>> seats_;
  xkb_context* xkb_context_ = nullptr;

  bool cursor_visible_ = true;
  bool wait_pointer_ = false;
  wl_cursor_theme* cursor_theme_ = nullptr;
  wl_surface* cursor_surface_ = nullptr;

  DoubleClickRule clicks_;
  int lock_fd_ = -1;
  bool another_copy_ = false;
};

}  // namespace ui::wayland
