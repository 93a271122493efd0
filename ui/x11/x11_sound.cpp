// Playing TADA.WAV and friends: the file checked and found on the program's thread, read,
// decoded and queued to SDL audio on a worker.
#include "ui/x11/x11_sound.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

namespace ui::x11 {
namespace {

std::string ExecutableDir() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  const std::string path(buf, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

// A file that may be read: regular, not larger than the bound. stat, not open, so that a FIFO
// or a device in the file's place is never opened (opening a FIFO waits for a writer).
bool Playable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxSoundBytes;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Where a sound named the original way ("TADA.WAV") may be: the current folder first, then the
// program's own, under the name as given, in upper case and in lower case, since the files of a
// Linux installation usually have lower-case names. The first regular file decides; one too
// large to play is not passed over for another.
std::string FindSoundFile(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return Playable(name) ? name : std::string{};
  std::string upper = name, lower = name;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::vector<std::string> dirs{"."};
  if (const std::string exe_dir = ExecutableDir(); !exe_dir.empty()) dirs.push_back(exe_dir);
  for (const std::string& dir : dirs) {
    for (const std::string* n : {&name, static_cast<const std::string*>(&upper), static_cast<const std::string*>(&lower)}) {
      const std::string path = dir + "/" + *n;
      if (IsRegularFile(path)) return Playable(path) ? path : std::string{};
    }
  }
  return {};
}

// Reads the whole file, refusing one that has grown past the bound since it was looked at or is
// no longer a regular file (O_NONBLOCK: a FIFO put there meanwhile does not hold the open).
bool ReadBounded(const std::string& path, std::vector<std::uint8_t>& out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxSoundBytes;
  if (ok) {
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (ok && got < out.size()) {
      const ssize_t n = read(fd, out.data() + got, out.size() - got);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else {
        ok = false;
      }
    }
  }
  close(fd);
  return ok;
}

}  // namespace

bool SoundPlayer::Play(const std::string& name, bool wait) {
  const std::string path = FindSoundFile(name);
  if (path.empty()) return false;
  // A new sound cuts off the one still playing, as on the original platform.
  Stop();
  stopping_ = false;
  if (wait) return Load(path);
  try {
    worker_ = std::thread([this, path] { Load(path); });
  } catch (const std::system_error&) {
    return false;  // no thread to load it on: no sound, the program goes on
  }
  return true;
}

bool SoundPlayer::Load(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!ReadBounded(path, bytes) || stopping_) return false;
  // The WAV parser rejects anything that is not a well-formed WAV and returns null.
  SDL_AudioSpec format;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr || SDL_LoadWAV_RW(rw, 1, &format, &samples, &length) == nullptr) return false;
  std::vector<std::uint8_t>().swap(bytes);
  // The stop signals are the program's (it reads them from a signalfd); SDL must not install
  // handlers of its own.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  bool queued = false;
  if (!stopping_ && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    audio_started_ = true;
    format.callback = nullptr;
    format.userdata = nullptr;
    // Opened in the file's own format; SDL converts to what the device takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &format, nullptr, 0);
    if (device_ != 0 && SDL_QueueAudio(device_, samples, length) == 0) {
      SDL_PauseAudioDevice(device_, 0);
      queued = true;
    }
  }
  SDL_FreeWAV(samples);
  return queued;
}

void SoundPlayer::Stop() {
  stopping_ = true;
  if (worker_.joinable()) worker_.join();
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio_started_ = false;
}

}  // namespace ui::x11
