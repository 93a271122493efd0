// The parts of a desktop host that are the same on X11 and Wayland.
#include "ui/kit/desktop/desktop_host.h"

#include <unistd.h>

#include <ctime>

#include "ui/kit/desktop/desktop_session.h"
#include "ui/kit/desktop/desktop_signals.h"
#include "ui/kit/text_baked.h"

namespace ui::desktop {

std::int64_t MonotonicNs() {
  // The monotonic clock doesn't jump when the wall time is set, so differences between two
  // readings stay meaningful.
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Widened before multiplying, so the product is 64-bit even where time_t is narrower; 3 s and 5
  // ns give 3000000005.
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

InputEvent QuitEvent() {
  InputEvent quit;
  quit.kind = InputEvent::Kind::kQuit;
  return quit;
}

DesktopHost::DesktopHost(ProgramInfo program) : program_(std::move(program)) {
  // Reads program_, since the parameter has already been moved from.
  sound_.SetDataFolder(program_.name);
  SoundPlayer::SetProgramName(program_.name);
}

// Subtracts in nanoseconds, then drops the fraction: 1999999 ns after start_ns_ is still 1 ms.
[[gnu::hot]] std::int64_t DesktopHost::NowMs() { return (MonotonicNs() - start_ns_) / 1000000; }

std::unique_ptr<GlyphSource> DesktopHost::MakeGlyphSource() { return baked::MakeGlyphSource(); }

bool DesktopHost::EndSession() { return EndDesktopSession(program_.name); }

bool DesktopHost::StartSound(const std::string& file, SoundOptions options) {
  if (!open_) return false;
  return sound_.Play(file, !options.asynchronous);
}

bool DesktopHost::WatchSignals(std::string& error) {
  // A negative result marks failure, and StopWatchingSignals then has nothing to close.
  signal_fd_ = WatchStopSignals(error);
  return signal_fd_ >= 0;
}

bool DesktopHost::DrainSignals() { return DrainStopSignals(signal_fd_); }

void DesktopHost::StopWatchingSignals() {
  if (signal_fd_ >= 0) close(signal_fd_);
  // Makes a repeated call harmless: the descriptor number may since belong to another file.
  signal_fd_ = -1;
}

}  // namespace ui::desktop
