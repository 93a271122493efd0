// Where a sound file named by the program ("TADA.WAV") may be, in the order to look: the current
// folder, the program's own folder, then the program's data folder (doodlix/) under the XDG data
// folders (where a Linux installation keeps the program's own TADA.WAV), and on Windows the
// folder of its system sounds.
// A pure function of the name and the places, so that every host looks the same way and the
// order is tested without a file system; the host fills the places in and plays the first
// candidate that is a regular file.
#pragma once

#include <string>
#include <vector>

namespace ui {

struct SoundPlaces {
  std::string current_dir = ".";   // empty: not looked in
  std::string program_dir;         // the folder of the running program; empty when unknown
  // The XDG data folders (the variables as set, empty when unset), looked in when `xdg` is set:
  // XDG_DATA_HOME, or HOME/.local/share; then each folder of XDG_DATA_DIRS, or
  // /usr/local/share and /usr/share. Relative folders there are ignored, as XDG says.
  bool xdg = false;
  std::string data_folder;         // the program's folder under each XDG data folder
  std::string xdg_data_home;
  std::string home;
  std::string xdg_data_dirs;
  std::string windows_media_dir;   // %WINDIR%\Media on Windows; empty elsewhere
  char separator = '/';            // between folder and file name: '\\' on Windows
};

// The paths to try, in order, without repeats. A name that holds a folder part is a path of its
// own and is the only candidate; a plain name is tried as given, in upper case and in lower case
// in each place, since the files of a Linux installation usually have lower-case names. An empty
// name has none.
std::vector<std::string> SoundCandidates(const std::string& name, const SoundPlaces& places);

// The places of a desktop host from its environment: the current folder, the given program
// folder and the program's data folder under the XDG data folders.
SoundPlaces DesktopSoundPlaces(const std::string& program_dir, const std::string& data_folder);

}  // namespace ui
