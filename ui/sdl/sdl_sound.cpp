// The desktop host's sounds: WAV files played through SDL audio without waiting, and the bell.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "ui/sdl/sdl_host.h"
#include "ui/sound_search.h"

namespace ui::sdl {
namespace {

std::string ExecutableDir() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The first candidate of the layer's search order that is a regular file: the current folder,
// beside the program, then the program's own TADA.WAV under the XDG data folders.
std::string FindSoundFile(const std::string& name) {
  for (const std::string& path : SoundCandidates(name, DesktopSoundPlaces(ExecutableDir()))) {
    if (IsRegularFile(path)) return path;
  }
  return {};
}

}  // namespace

bool SdlHost::StartSound(const std::string& file, SoundOptions /*options*/) {
  // Always without waiting; a missing file plays no default sound either.
  if (!open_) return false;
  const std::string path = FindSoundFile(file);
  if (path.empty()) return false;

  // The WAV parser rejects anything that is not a well-formed WAV and returns null.
  SDL_AudioSpec format;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV(path.c_str(), &format, &samples, &length) == nullptr) return false;

  // Audio starts on first use: connecting to the sound server is slow, and most runs play
  // nothing. Without a sound device the program goes on silently.
  if (!audio_tried_) {
    audio_tried_ = true;
    audio_ok_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  bool played = false;
  if (audio_ok_) {
    // A new sound cuts off the one still playing, as on the original platform. The device is
    // opened in the file's own format and SDL converts to what the hardware takes.
    if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
    format.callback = nullptr;
    format.userdata = nullptr;
    audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &format, nullptr, 0);
    if (audio_device_ != 0 && SDL_QueueAudio(audio_device_, samples, length) == 0) {
      SDL_PauseAudioDevice(audio_device_, 0);
      played = true;
    }
  }
  SDL_FreeWAV(samples);
  return played;
}

void SdlHost::CloseAudio() {
  if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
  audio_device_ = 0;
  if (audio_ok_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio_ok_ = false;
  audio_tried_ = false;
}

// The desktop's own bell (XBell), which the desktop turns into its alert sound or a flash as the
// user set it up; a program with windows on the screen usually has no terminal to ring. Outside
// X (a Wayland video driver) the terminal's bell is the only one left.
void SdlHost::RingBell() {
  if (open_ && waker_ != nullptr) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(waker_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
      XBell(info.info.x11.display, 0);
      XFlush(info.info.x11.display);
      return;
    }
  }
  if (isatty(STDERR_FILENO) == 1) {
    const ssize_t ignored = write(STDERR_FILENO, "\a", 1);
    (void)ignored;
  }
}

}  // namespace ui::sdl
