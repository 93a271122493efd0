// The stop signals (SIGINT, SIGTERM, SIGHUP) read from a signalfd that the loop polls beside the
// X connection: no handler runs in signal context and no thread of ours waits for them, so a
// signal is just one more input, turned into the program's ordinary end. They are blocked before
// any thread starts (SDL's audio threads included), so that none of them takes one instead.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ui/wayland/wayland_host.h"

namespace ui::wayland {

bool WaylandHost::WatchSignals(std::string& error) {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  if (sigprocmask(SIG_BLOCK, &stops, nullptr) != 0) {
    error = std::string("cannot block the stop signals: ") + std::strerror(errno);
    return false;
  }
  signal_fd_ = signalfd(-1, &stops, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signal_fd_ < 0) {
    error = std::string("cannot watch the stop signals: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// True when a stop signal has come since the last call.
bool WaylandHost::DrainSignals() {
  if (signal_fd_ < 0) return false;
  bool any = false;
  signalfd_siginfo info;
  while (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) any = true;
  return any;
}

}  // namespace ui::wayland
