// Sounds of the desktop hosts (X11 and Wayland): a WAV file played once without waiting, through SDL's audio
// subsystem alone, which starts only when a sound is played (its start-up costs time and memory
// that most runs never need). Files are checked before anything is read: only a regular file of
// at most kMaxSoundBytes is loaded, and it is loaded on a worker thread, so the program's input
// never waits for a sound.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace ui::desktop {

inline constexpr std::int64_t kMaxSoundBytes = 16 * 1024 * 1024;

class SoundPlayer {
 public:
  SoundPlayer() = default;
  ~SoundPlayer() { Stop(); }
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Finds the file (by the names the program uses) and starts playing it; false when there is
  // nothing that can be played: no such regular file, too large, or no thread to load it on.
  // A file that turns out not to be a WAV plays nothing either. With `wait`, the file is read and
  // queued on this thread, and true means that its samples were queued to a device.
  bool Play(const std::string& name, bool wait = false);
  // Ends the sound and shuts SDL's audio down again.
  void Stop();
  // The program's folder under the XDG data folders, where its own sounds are installed.
  void SetDataFolder(std::string folder) { data_folder_ = std::move(folder); }
  // The name the one line about a sound that could not play starts with.
  static void SetProgramName(const std::string& name);

 private:
  bool Load(const std::string& path);
  bool LoadOrNothing(const std::string& path);

  std::thread worker_;
  std::atomic<bool> stopping_{false};
  bool audio_started_ = false;  // touched by the worker only while it runs, else by Stop
  std::uint32_t device_ = 0;
  std::string data_folder_;
};

}  // namespace ui::desktop
