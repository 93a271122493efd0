// One copy per Wayland display: an flock on a file in the user's runtime folder named after the
// display. The kernel lets go of it however the process ends, so no stale lock is ever left, and
// the file itself is never removed (a copy removing it could let a third lock a new one).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "ui/hosts/wayland/wayland_host.h"
#include "ui/hosts/wayland/wayland_lock.h"

namespace ui::wayland {

std::string LockPathFor(const char* runtime_dir, const char* display, const std::string& program) {
  if (runtime_dir == nullptr || runtime_dir[0] != '/' || display == nullptr || display[0] == 0) return {};
  std::string name = display;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  std::string dir = runtime_dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir + (dir == "/" ? "" : "/") + program + "-" + name + ".lock";
}

// Without a runtime folder, or when the file cannot be opened, the program runs unguarded rather
// than not at all: the lock is a courtesy, the compositor keeps the screen whole either way.
void WaylandHost::TakeLock() {
  const std::string path =
      LockPathFor(std::getenv("XDG_RUNTIME_DIR"), std::getenv("WAYLAND_DISPLAY"), program_.name);
  if (path.empty()) return;
  lock_fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0) return;
  if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    another_copy_ = errno == EWOULDBLOCK;
    close(lock_fd_);
    lock_fd_ = -1;
  }
}

}  // namespace ui::wayland
