// The previous-instance flag on the desktop: a per-user lock file held with flock for the whole
// run. The kernel drops the lock when the holder dies, however it dies, so a crashed copy never
// blocks the next start.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "ui/sdl/sdl_host.h"

namespace ui::sdl {
namespace {

// Opens the lock file without following a link planted in its place, and only if it is this
// user's own and private: a file another user made or can open could be used to hold our lock.
int OpenLockFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() ||
      (st.st_mode & 07777) != 0600) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void SdlHost::TakeInstanceLock() {
  if (lock_fd_ >= 0) return;
  another_copy_ = false;
  std::string path;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    path = std::string(runtime) + "/doodlix.lock";
    lock_fd_ = OpenLockFile(path);
  }
  if (lock_fd_ < 0) {
    path = "/tmp/doodlix-" + std::to_string(getuid()) + ".lock";
    lock_fd_ = OpenLockFile(path);
  }
  // No usable lock file: nothing tells whether another copy runs, so this one does.
  if (lock_fd_ < 0) return;
  int rc;
  do {
    rc = flock(lock_fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    another_copy_ = errno == EWOULDBLOCK;
    close(lock_fd_);
    lock_fd_ = -1;
  }
}

void SdlHost::ReleaseInstanceLock() {
  if (lock_fd_ >= 0) close(lock_fd_);
  lock_fd_ = -1;
}

}  // namespace ui::sdl
