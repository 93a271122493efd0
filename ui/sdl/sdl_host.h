// The desktop host: the layer's Host on SDL2 (X11), with the session, sound and single-instance
// services of a Linux desktop. sdl_main.cpp builds one, opens it, and runs the program on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ui/double_click.h"
#include "ui/host.h"
#include "ui/surface_target.h"

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace ui::sdl {

class SdlHost final : public ui::Host {
 public:
  SdlHost();
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Connects to the display and takes the single-instance lock; false with the reason when there
  // is no display to draw on.
  bool Open(std::string& error);
  // Gives the desktop back as it was: grabs released, cursor shown and an arrow, windows closed,
  // sound stopped, SDL shut down. Called by the destructor too; safe to call more than once.
  void Close();
  // SIGINT, SIGTERM or SIGHUP has come since Open.
  bool Interrupted() const { return interrupted_.load(); }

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
  void SetCursorVisible(bool visible) override;
  void SetPointerShape(PointerShape shape) override;
  bool AnotherCopyRunning() override { return another_copy_; }
  void RingBell() override;
  std::optional<MessageAnswer> ShowSystemMessageBox(const MessageBoxRequest& request) override;
  bool EndSession() override;
  bool StartSound(const std::string& file, SoundOptions options) override;

 private:
  struct Window {
    SDL_Window* sdl = nullptr;
    WindowLayout layout;
    // What the layer draws; shown by copying into SDL's window surface.
    std::unique_ptr<SurfaceTarget> target;
    bool visible = false;
    // The window surface the last Present drew into; SDL makes a new one when the window's size
    // changes, and a new one holds nothing yet, so the next Present sends the whole client.
    const void* surface = nullptr;
    int surface_w = 0;
    int surface_h = 0;
  };

  // sdl_events.cpp
  std::optional<InputEvent> Translate(const SDL_Event& ev);
  WindowId IdOfSdlWindow(std::uint32_t sdl_window_id) const;

  // sdl_windows.cpp
  Window* Find(WindowId id);
  void ApplyModalGrab(bool grab);
  void DestroyAllWindows();

  // sdl_instance.cpp
  void TakeInstanceLock();
  void ReleaseInstanceLock();

  // sdl_sound.cpp
  void CloseAudio();

  // sdl_host.cpp
  void StartSignalWatch();
  void StopSignalWatch();

  bool open_ = false;
  std::uint64_t start_ticks_ = 0;
  std::map<WindowId, Window> windows_;
  // A hidden 1 x 1 window that always exists while the host is open. SDL can only sleep on the
  // display connection (instead of polling every millisecond) while some window exists, and the
  // program has moments with none of its own.
  SDL_Window* waker_ = nullptr;
  WindowId modal_ = -1;
  DoubleClickRule clicks_;
  SDL_Cursor* wait_cursor_ = nullptr;
  SDL_Cursor* arrow_cursor_ = nullptr;

  int lock_fd_ = -1;
  bool another_copy_ = false;

  bool audio_tried_ = false;
  bool audio_ok_ = false;
  std::uint32_t audio_device_ = 0;

  std::atomic<bool> interrupted_{false};
  std::thread signal_thread_;
};

// The virtual-key code of the original platform for an SDL key (keycode and scancode as SDL gives
// them; num_lock: the Num Lock state, which decides what the keypad keys are). 0 when it has none.
int VirtualKeyFor(int sdl_keycode, int sdl_scancode, bool num_lock);

}  // namespace ui::sdl
