// libFuzzer target: the desktop hosts' sound path (SoundPlayer, ui/kit/desktop/desktop_sound.cpp) on arbitrary
// bytes as TADA.WAV, played on the calling thread so that its answer can be checked; no display
// is needed. By default it has no audio driver: the player then finds, reads and frees the file
// and plays nothing, thousands of times a second. With DOODLIX_WAV_FUZZ_AUDIO=1 it gets SDL's dummy
// audio driver and opens a device in the file's format and queues its samples, as on a desktop;
// closing that device waits for the driver's buffer, so this runs a few inputs a second. Either
// way, what the host decides must agree with SDL's WAV reader on the same bytes: what the reader
// (or the host's own check of the chunk lengths, which comes first) rejects is never played, and
// what it accepts comes back as a sample buffer that can be read to its end. Never a crash.
#include <SDL.h>
#include <stdlib.h>  // mkdtemp, setenv
#include <unistd.h>  // unlink, rmdir

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/kit/desktop/desktop_sound.h"
#include "ui/kit/desktop/desktop_wav.h"

namespace {

ui::desktop::SoundPlayer* g_player = nullptr;
std::string g_dir;  // a private folder
std::string g_wav;  // the sound file in it

void RemoveFolder() {
  unlink(g_wav.c_str());
  rmdir(g_dir.c_str());
}

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "wav_fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A private folder: the sound file is written there, named with its folder, which the player
  // takes as it is, so libFuzzer's relative corpus paths keep working.
  char dir[] = "/tmp/doodlix-wav-fuzz-XXXXXX";
  if (mkdtemp(dir) == nullptr) Die("cannot make a working folder");
  g_dir = dir;
  g_wav = g_dir + "/TADA.WAV";
  std::atexit(RemoveFolder);
  const char* audio = std::getenv("DOODLIX_WAV_FUZZ_AUDIO");
  const bool with_audio = audio != nullptr && std::string(audio) == "1";
  setenv("SDL_AUDIODRIVER", with_audio ? "dummy" : "doodlix-no-audio", 1);
  g_player = new ui::desktop::SoundPlayer();  // kept to the end: SDL is shut down when the process ends
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(g_wav.c_str(), "wb");
  if (f == nullptr) Die("cannot write TADA.WAV");
  if (size > 0 && std::fwrite(data, 1, size, f) != size) Die("cannot write TADA.WAV");
  std::fclose(f);

  const bool played = g_player->Play(g_wav, true);

  // A chunk that claims more than the file holds is refused before SDL sees it (SDL would reserve
  // what it claims), so it is not handed to SDL's reader here either.
  if (!ui::desktop::WavChunksFit(data, size)) {
    if (played) Die("played a file whose chunks claim more bytes than it has");
    return 0;
  }

  // The same bytes through SDL's reader, from memory.
  SDL_AudioSpec format;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (rw == nullptr) {
    if (played) Die("played bytes that SDL cannot even open");
    return 0;
  }
  if (SDL_LoadWAV_RW(rw, 1, &format, &samples, &length) == nullptr) {
    if (played) Die("played a file SDL's WAV reader rejects");
    return 0;
  }
  if (format.freq <= 0 || format.channels == 0) Die("accepted a WAV without a rate or channels");
  if (length > 0 && samples == nullptr) Die("accepted a WAV with a length and no samples");
  // Reading every byte lets AddressSanitizer see a buffer shorter than the length it came with.
  unsigned sum = 0;
  for (Uint32 i = 0; i < length; ++i) sum += samples[i];
  SDL_FreeWAV(samples);
  return static_cast<int>(sum & 0);
}
