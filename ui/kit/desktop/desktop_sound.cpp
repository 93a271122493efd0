// Playing TADA.WAV and friends: the file checked and found on the program's thread, read,
// decoded and queued to SDL audio on a worker. SDL itself is loaded then too (dlopen): linked
// into the program, it and the sound servers' libraries it pulls in would cost every run several
// megabytes and milliseconds at start for a sound that only configure mode plays.
#include "ui/kit/desktop/desktop_sound.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <system_error>
#include <vector>

#include "ui/run/sound_search.h"
#include "ui/kit/desktop/desktop_library.h"
#include "ui/kit/desktop/desktop_wav.h"

namespace ui::desktop {
namespace {

// The part of SDL's interface the player uses, looked up once; null when SDL cannot be loaded.
// X(field) stands for SDL_<field>, one list for the table and its binding.
#define DOODLIX_SDL_AUDIO_FUNCTIONS(X)                                                             \
  X(SetHint)                                                                                       \
  X(InitSubSystem)                                                                                 \
  X(Quit)                                                                                          \
  X(RWFromConstMem)                                                                                \
  X(LoadWAV_RW)                                                                                    \
  X(FreeWAV)                                                                                       \
  X(OpenAudioDevice)                                                                               \
  X(QueueAudio)                                                                                    \
  X(PauseAudioDevice)                                                                              \
  X(CloseAudioDevice)                                                                              \
  X(GetError)                                                                                      \
  X(TLSCleanup)

struct SdlAudio {
#define DOODLIX_SDL_FIELD(field) decltype(&SDL_##field) field = nullptr;
  DOODLIX_SDL_AUDIO_FUNCTIONS(DOODLIX_SDL_FIELD)
#undef DOODLIX_SDL_FIELD
};

// ALSA's library prints its own errors on stderr (no sound card: eight lines for one open);
// SDL loads it by this name, and dlopen hands back the same library, so its printer is silenced
// before SDL starts the audio. Where there is no ALSA nothing is done.
extern "C" void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}
void QuietAlsa() {
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(ErrorHandler);
  if (kLibraries.alsa.file == nullptr) return;
  void* alsa = dlopen(kLibraries.alsa.file, RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  SetHandler set = nullptr;
  if (FindFunction(alsa, "snd_lib_error_set_handler", set)) set(&QuietAlsaError);
}

// One line on stderr, at most once a run, for a sound that could not be played although the file
// was there: the user asked for nothing else, and a sound is no reason to say more.
std::string& ProgramName() {
  static std::string name = "sound";
  return name;
}
void SayOnce(const std::string& line) {
  static std::atomic<bool> said{false};
  if (!said.exchange(true)) std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), line.c_str());
}

bool sdl_found = false;  // the library opened, whether or not it has every function
bool BindSdl(void* library, SdlAudio& api) {
  sdl_found = true;
  bool ok = true;
#define DOODLIX_SDL_BIND(field) ok = ok && FindFunction(library, "SDL_" #field, api.field);
  DOODLIX_SDL_AUDIO_FUNCTIONS(DOODLIX_SDL_BIND)
#undef DOODLIX_SDL_BIND
  if (!ok) SayOnce("cannot play the sound: the SDL 2 library found lacks its audio functions");
  return ok;
}

// Loaded from the worker that plays the first sound (desktop_library.h).
const SdlAudio* Sdl() {
  static LazyLibrary<SdlAudio> sdl(kLibraries.sdl2.file, BindSdl);
  const SdlAudio* api = sdl.Get();
  if (api == nullptr && !sdl_found) {
    SayOnce(std::string("cannot play the sound: SDL 2 (") + kLibraries.sdl2.file + ", " + kLibraries.sdl2.package +
            ") is not installed");
  }
  return api;
}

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

// The first candidate of the layer's search order that is a regular file (the current folder,
// beside the program, then the program's own TADA.WAV under the XDG data folders), if it is small
// enough to play: one too large is not passed over for another.
std::string FindSoundFile(const std::string& name, const std::string& data_folder) {
  for (const std::string& path : SoundCandidates(name, DesktopSoundPlaces(ExecutableDir(), data_folder))) {
    if (IsRegularFile(path)) return Playable(path) ? path : std::string{};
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

void SoundPlayer::SetProgramName(const std::string& name) { ProgramName() = name; }

bool SoundPlayer::Play(const std::string& name, bool wait) {
  const std::string path = FindSoundFile(name, data_folder_);
  if (path.empty()) return false;
  // A new sound cuts off the one still playing, as on Windows 3.x.
  Stop();
  stopping_ = false;
  if (wait) return LoadOrNothing(path);
  try {
    worker_ = std::thread([this, path] { LoadOrNothing(path); });
  } catch (const std::system_error&) {
    return false;  // no thread to load it on: no sound, the program goes on
  }
  return true;
}

// Out of memory while loading is no sound, not the program's end (and never an exception
// leaving the worker thread, which would abort the process).
bool SoundPlayer::LoadOrNothing(const std::string& path) {
  bool queued = false;
  try {
    queued = Load(path);
  } catch (const std::bad_alloc&) {
    queued = false;
  }
  // SDL keeps its error text per thread and frees it by itself only for threads it made.
  if (sdl_found) {
    if (const SdlAudio* sdl = Sdl()) sdl->TLSCleanup();
  }
  return queued;
}

bool SoundPlayer::Load(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!ReadBounded(path, bytes) || stopping_) return false;
  if (!WavChunksFit(bytes.data(), bytes.size())) return false;
  const SdlAudio* sdl = Sdl();
  if (sdl == nullptr) return false;  // no SDL on this system: no sound
  // The WAV parser rejects anything that is not a well-formed WAV and returns null.
  SDL_AudioSpec format;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  SDL_RWops* rw = sdl->RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr || sdl->LoadWAV_RW(rw, 1, &format, &samples, &length) == nullptr) return false;
  std::vector<std::uint8_t>().swap(bytes);
  // The stop signals are the program's (it reads them from a signalfd); SDL must not install
  // handlers of its own.
  sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  bool queued = false;
  QuietAlsa();
  if (!stopping_ && sdl->InitSubSystem(SDL_INIT_AUDIO) == 0) {
    audio_started_ = true;
    format.callback = nullptr;
    format.userdata = nullptr;
    // Opened in the file's own format; SDL converts to what the device takes.
    device_ = sdl->OpenAudioDevice(nullptr, 0, &format, nullptr, 0);
    if (device_ != 0 && sdl->QueueAudio(device_, samples, length) == 0) {
      sdl->PauseAudioDevice(device_, 0);
      queued = true;
    }
  }
  if (!queued && !stopping_) SayOnce(std::string("the sound could not play: ") + sdl->GetError());
  sdl->FreeWAV(samples);
  return queued;
}

void SoundPlayer::Stop() {
  stopping_ = true;
  if (worker_.joinable()) worker_.join();
  const SdlAudio* sdl = audio_started_ ? Sdl() : nullptr;
  if (sdl != nullptr && device_ != 0) sdl->CloseAudioDevice(device_);
  device_ = 0;
  // All of SDL, not only its audio: the hints and the state it keeps for the audio go with it.
  if (sdl != nullptr) sdl->Quit();
  audio_started_ = false;
}

}  // namespace ui::desktop
