// What the X11 and Wayland hosts share and neither owns: the program they run, the clock since
// Open, the queue of input waiting for the layer and the end asked for, the stop signals, and the
// services that go to the session, the sound player and the baked glyphs.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "ui/kit/desktop/desktop_sound.h"
#include "ui/layer/host.h"
#include "ui/layer/program_info.h"

namespace ui::desktop {

// The system's monotonic clock, in nanoseconds.
std::int64_t MonotonicNs();

// An input event that asks the program to end (a stop signal, the connection gone, the window
// manager's close).
InputEvent QuitEvent();

class DesktopHost : public Host {
 public:
  explicit DesktopHost(ProgramInfo program);

  // Milliseconds since Open started the clock.
  std::int64_t NowMs() override;
  // Baked into the program, so the desktop program needs neither FreeType (nor the libpng it
  // brings) nor a font package at run time.
  std::unique_ptr<GlyphSource> MakeGlyphSource() override;
  // Asked of the session services, which know no display server (desktop_session.cpp).
  bool EndSession() override;
  // A missing file plays no default sound, whatever the options say: the desktop has no default
  // sound to play. Nothing plays before Open.
  bool StartSound(const std::string& file, SoundOptions options) override;

 protected:
  // At Open: the clock's zero.
  void StartClock() { start_ns_ = MonotonicNs(); }
  // The stop signals (desktop_signals.h): watched from Open, read when their descriptor is ready
  // (true when one came), let go at Close.
  bool WatchSignals(std::string& error);
  bool DrainSignals();
  void StopWatchingSignals();

  ProgramInfo program_;
  bool open_ = false;
  std::deque<InputEvent> pending_;  // input waiting for the layer, oldest first
  int signal_fd_ = -1;
  SoundPlayer sound_;

 private:
  std::int64_t start_ns_ = 0;
};

}  // namespace ui::desktop
