// The stop signals (SIGINT, SIGTERM, SIGHUP) read from a signalfd that the loop polls beside the
// display connection (X11 or Wayland): no handler runs in signal context and no thread of ours
// waits for them, so a signal is just one more input, turned into the program's ordinary end. They are blocked before
// any thread starts (SDL's audio threads included), so that none of them takes one instead.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ui/kit/desktop/desktop_signals.h"

namespace ui::desktop {

int WatchStopSignals(std::string& error) {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  if (sigprocmask(SIG_BLOCK, &stops, nullptr) != 0) {
    error = std::string("cannot block the stop signals: ") + std::strerror(errno);
    return -1;
  }
  const int fd = signalfd(-1, &stops, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd < 0) error = std::string("cannot watch the stop signals: ") + std::strerror(errno);
  return fd;
}

bool DrainStopSignals(int fd) {
  if (fd < 0) return false;
  bool any = false;
  signalfd_siginfo info;
  while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) any = true;
  return any;
}

}  // namespace ui::desktop
