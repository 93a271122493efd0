// Opening, writing and ending the run's own files safely.
#include "ui/run/output_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace ui {

namespace {

std::string Cannot(const std::string& what, const std::string& path, const std::string& why) {
  return "cannot write the " + what + " to " + path + ": " + why;
}

#ifndef _WIN32
// Why a file of this kind is not written to, or empty for a regular file.
std::string NotRegular(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISLNK(mode)) return "it is a symbolic link, which is not followed";
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

// The kept lock of a running copy on its file, taken without waiting.
bool Lock(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

void CutTo(int fd, std::size_t size) {
  while (ftruncate(fd, static_cast<off_t>(size)) != 0 && errno == EINTR) {
  }
}
#else
void CutTo(int fd, std::size_t size) { _chsize_s(fd, static_cast<__int64>(size)); }
#endif

}  // namespace

#ifdef _WIN32

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, const std::string& what,
                                               std::string stop_note, OutputSay say) {
  struct _stat64 st;
  bool replacing = false;
  if (_stat64(path.c_str(), &st) == 0) {
    if ((st.st_mode & _S_IFMT) != _S_IFREG) {
      say(Cannot(what, path, (st.st_mode & _S_IFMT) == _S_IFDIR ? "it is a directory" : "it is not a regular file"));
      return nullptr;
    }
    replacing = st.st_size > 0;
  }
  // Denying others the writing keeps a second copy off a file a running one writes; the earlier
  // file is cut and written anew (a file open elsewhere cannot be renamed over here).
  int fd = -1;
  if (_sopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYWR, _S_IREAD | _S_IWRITE) != 0) {
    const int err = errno;
    say(Cannot(what, path, err == EACCES ? "another running copy is writing it, or it may not be written"
                                         : std::strerror(err)));
    return nullptr;
  }
  if (replacing) say("the earlier " + what + " " + path + " is replaced");
  return std::unique_ptr<OutputFile>(new OutputFile(fd, path, what, std::move(stop_note), std::move(say)));
}

OutputFile::~OutputFile() {
  if (_close(fd_) != 0 && !failed_) say_(Cannot(what_, path_, std::strerror(errno)));
}

bool OutputFile::WriteAll(std::size_t at, const std::string& text) {
  if (_lseeki64(fd_, static_cast<__int64>(at), SEEK_SET) < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const int n = _write(fd_, text.data() + done, static_cast<unsigned>(text.size() - done));
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

#else

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, const std::string& what,
                                               std::string stop_note, OutputSay say) {
  // A few rounds, for an earlier file that another copy renames its own over meanwhile.
  for (int round = 0; round < 3; ++round) {
    struct stat st {};
    int old_fd = -1;
    bool replacing = false;
    if (lstat(path.c_str(), &st) == 0) {
      const std::string kind = NotRegular(st.st_mode);
      if (!kind.empty()) {
        say(Cannot(what, path, kind));
        return nullptr;
      }
      // Its lock is held by a copy writing it, which keeps it while it runs.
      old_fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
      if (old_fd < 0) {
        if (errno == ENOENT) continue;
        say(Cannot(what, path, std::strerror(errno)));
        return nullptr;
      }
      struct stat held {};
      if (fstat(old_fd, &held) != 0 || !S_ISREG(held.st_mode)) {
        const std::string kind_now = NotRegular(held.st_mode);
        close(old_fd);
        say(Cannot(what, path, kind_now.empty() ? std::strerror(errno) : kind_now));
        return nullptr;
      }
      if (!Lock(old_fd)) {
        const int err = errno;
        close(old_fd);
        say(Cannot(what, path, err == EWOULDBLOCK ? "another running copy is writing it" : std::strerror(err)));
        return nullptr;
      }
      // Locked, but still the file of that name? A copy that held it may have replaced it.
      struct stat now {};
      if (stat(path.c_str(), &now) != 0 || now.st_dev != held.st_dev || now.st_ino != held.st_ino) {
        close(old_fd);
        continue;
      }
      replacing = held.st_size > 0;
    } else if (errno != ENOENT) {
      say(Cannot(what, path, std::strerror(errno)));
      return nullptr;
    }
    // The new file, private and made here (never through a link), locked before anyone sees it.
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
      const int err = errno;
      if (old_fd >= 0) close(old_fd);
      say(Cannot(what, path, std::strerror(err)));
      return nullptr;
    }
    Lock(fd);
    // Over the earlier file, whose lock is held; where there was none, linked, so that a file
    // another copy made meanwhile is not replaced but met in the next round.
    const bool placed = old_fd >= 0 ? rename(temp.c_str(), path.c_str()) == 0 : link(temp.c_str(), path.c_str()) == 0;
    const int err = errno;
    if (old_fd >= 0) close(old_fd);
    if (!placed || old_fd < 0) unlink(temp.c_str());
    if (!placed) {
      close(fd);
      if (err == EEXIST) continue;
      say(Cannot(what, path, std::strerror(err)));
      return nullptr;
    }
    if (replacing) say("the earlier " + what + " " + path + " is replaced");
    return std::unique_ptr<OutputFile>(new OutputFile(fd, path, what, std::move(stop_note), std::move(say)));
  }
  say(Cannot(what, path, "other copies keep replacing it"));
  return nullptr;
}

OutputFile::~OutputFile() {
  // The room kept beyond the end goes back (where the file system gives it back on a cut to the
  // file's own size).
  if (reserved_ > end_) CutTo(fd_, end_);
  // Some file systems report a failed write only here.
  if (close(fd_) != 0 && !failed_) say_(Cannot(what_, path_, std::strerror(errno)));
}

bool OutputFile::WriteAll(std::size_t at, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

#endif

OutputFile::OutputFile(int fd, std::string path, std::string what, std::string stop_note, OutputSay say)
    : fd_(fd), path_(std::move(path)), what_(std::move(what)), stop_note_(std::move(stop_note)), say_(std::move(say)) {}

bool OutputFile::Reserve(std::size_t end) {
#if defined(__linux__) && defined(FALLOC_FL_KEEP_SIZE)
  // Room for the note is what a full disk would deny: a line's worth, kept ahead of the text.
  constexpr std::size_t kNoteRoom = 512;
  constexpr std::size_t kAhead = 16384;
  if (stop_note_.empty() || !reserving_ || end + kNoteRoom <= reserved_) return true;
  for (const std::size_t room : {end + kAhead, end + kNoteRoom}) {
    if (fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(room)) == 0) {
      reserved_ = room;
      return true;
    }
    if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) {
      reserving_ = false;  // writes find out for themselves
      return true;
    }
  }
  return false;
#else
  (void)end;
  reserving_ = false;
  return true;
#endif
}

void OutputFile::Put(std::size_t at, const std::string& text) {
  if (failed_) return;
  if (!Reserve(at + text.size()) || !WriteAll(at, text)) {
    Fail(errno, at);
    return;
  }
  last_at_ = at;
  last_ = text;
  end_ = at + text.size();
}

void OutputFile::Fail(int error, std::size_t at) {
  failed_ = true;
  const std::string why = std::strerror(error);
  say_(Cannot(what_, path_, why) + "; it ends at its last whole line and the run goes on without it");
  // Back to the last whole text: what a failed write left of its own text goes, and a text it
  // was to replace (whose room the file still has) is written back.
  CutTo(fd_, end_);
  if (at < end_) WriteAll(last_at_, last_);
  // Why it ends there, for its reader, when there is room for the line (and something before it:
  // a file of the note alone would be of no format).
  if (stop_note_.empty() || end_ == 0) return;
  const std::string note = stop_note_ + why + "\n";
  if (!WriteAll(end_, note)) CutTo(fd_, end_);
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
#ifdef _WIN32
  return false;
#else
  struct stat sa {}, sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}

}  // namespace ui
