// One copy per compositor: an flock on a file named after the compositor's socket, its real path,
// so that "wayland-1", "$XDG_RUNTIME_DIR/wayland-1" and a link to it all name one lock. The kernel
// lets go of it however the process ends, so no stale lock is ever left, and the file itself is
// never removed (a copy removing it could let a third lock a new one).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "ui/hosts/wayland/wayland_host.h"
#include "ui/hosts/wayland/wayland_lock.h"

namespace ui::wayland {
namespace {

std::string WithoutTrailingSlashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string Joined(const std::string& dir, const std::string& name) {
  return dir + (dir == "/" ? "" : "/") + name;
}

}  // namespace

std::string SocketPathFor(const char* runtime_dir, const char* display, std::string& error) {
  if (display == nullptr || display[0] == 0) {
    error = "WAYLAND_DISPLAY is not set";
    return {};
  }
  const std::string name = display;
  std::string path;
  if (name[0] == '/') {
    path = name;
  } else if (runtime_dir == nullptr || runtime_dir[0] != '/') {
    error = std::string("XDG_RUNTIME_DIR is ") + (runtime_dir == nullptr || runtime_dir[0] == 0 ? "not set" : "not an absolute path") +
            ", so WAYLAND_DISPLAY=" + name + " names no socket";
    return {};
  } else {
    path = Joined(WithoutTrailingSlashes(runtime_dir), name);
  }
  constexpr std::size_t kMax = sizeof(sockaddr_un{}.sun_path) - 1;
  if (path.size() > kMax) {
    error = "the socket WAYLAND_DISPLAY names is a path of " + std::to_string(path.size()) + " bytes, longer than the " +
            std::to_string(kMax) + " a socket's may be";
    return {};
  }
  return path;
}

std::string LockPathFor(const std::string& socket_real_path, bool dir_private, const char* runtime_dir,
                        const std::string& program) {
  const std::size_t slash = socket_real_path.rfind('/');
  if (socket_real_path.empty() || socket_real_path[0] != '/' || slash == socket_real_path.size() - 1) return {};
  if (dir_private) {
    const std::string dir = slash == 0 ? "/" : socket_real_path.substr(0, slash);
    return Joined(dir, program + "-" + socket_real_path.substr(slash + 1) + ".lock");
  }
  if (runtime_dir == nullptr || runtime_dir[0] != '/') return {};
  std::string name = socket_real_path;
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return Joined(WithoutTrailingSlashes(runtime_dir), program + "-" + name + ".lock");
}

// Without a private place, or when the file cannot be opened, the program runs unguarded rather
// than not at all: the lock is a courtesy, the compositor keeps the screen whole either way.
void WaylandHost::TakeLock() {
  char real[PATH_MAX];
  if (socket_path_.empty() || realpath(socket_path_.c_str(), real) == nullptr) return;
  const std::string socket = real;
  const std::string dir = socket.substr(0, std::max<std::size_t>(1, socket.rfind('/')));
  struct stat st {};
  const bool dir_private = stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
                           (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
  const std::string path = LockPathFor(socket, dir_private, std::getenv("XDG_RUNTIME_DIR"), program_.name);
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
