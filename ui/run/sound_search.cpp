// The sound file search order, and the desktop's places from its environment.
#include "ui/run/sound_search.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace ui {
namespace {

std::string InCase(std::string s, bool upper) {
  for (char& c : s) {
    // std::toupper and std::tolower are undefined for negative values, which a plain char can hold
    // for bytes above 127.
    const unsigned char u = static_cast<unsigned char>(c);
    c = static_cast<char>(upper ? std::toupper(u) : std::tolower(u));
  }
  return s;
}

// An empty `dir` would give a path from the root ("/name"), so callers pass only non-empty
// folders.
std::string Join(const std::string& dir, const std::string& name, char separator) {
  if (!dir.empty() && (dir.back() == '/' || dir.back() == separator)) return dir + name;
  return dir + separator + name;
}

// A null pointer must not reach the std::string constructor, so an unset variable reads like an
// empty one.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string{} : std::string(value);
}

// The XDG data folders in order, each with the program's own folder below it.
std::vector<std::string> XdgDirs(const SoundPlaces& places) {
  std::vector<std::string> out;
  const auto absolute = [](const std::string& dir) { return !dir.empty() && dir.front() == '/'; };
  // A relative XDG_DATA_HOME counts as unset and falls through to HOME.
  if (absolute(places.xdg_data_home)) {
    out.push_back(places.xdg_data_home);
  } else if (absolute(places.home)) {
    out.push_back(Join(places.home, ".local/share", '/'));
  }
  const std::string dirs = places.xdg_data_dirs.empty() ? "/usr/local/share:/usr/share" : places.xdg_data_dirs;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    // The last piece has no colon, so npos is clamped to the size: "/a:/b" gives "/a" (0 to 2),
    // "/b" (3 to 5), then start is 6 and the loop ends.
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    if (absolute(dir)) out.push_back(dir);
    start = end + 1;
  }
  for (std::string& dir : out) dir = Join(dir, places.data_folder, '/');
  return out;
}

}  // namespace

std::vector<std::string> SoundCandidates(const std::string& name, const SoundPlaces& places) {
  if (name.empty()) return {};
  // A backslash marks a folder only where it is the separator; elsewhere it is an ordinary
  // character of a plain name.
  const bool has_folder = name.find('/') != std::string::npos ||
                          (places.separator != '/' && name.find(places.separator) != std::string::npos);
  if (has_folder) return {name};

  std::vector<std::string> dirs;
  if (!places.current_dir.empty()) dirs.push_back(places.current_dir);
  if (!places.program_dir.empty()) dirs.push_back(places.program_dir);
  if (places.xdg) {
    for (std::string& dir : XdgDirs(places)) dirs.push_back(std::move(dir));
  }
  if (!places.windows_media_dir.empty()) dirs.push_back(places.windows_media_dir);

  const std::string names[] = {name, InCase(name, true), InCase(name, false)};
  std::vector<std::string> out;
  // Folders are the outer loop, so every spelling in an earlier folder comes before any in a later
  // one.
  for (const std::string& dir : dirs) {
    for (const std::string& n : names) {
      std::string path = Join(dir, n, places.separator);
      // "TADA.WAV" equals its upper-case form, so "." yields just ./TADA.WAV and ./tada.wav.
      if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(std::move(path));
    }
  }
  return out;
}

// The current folder, separator and Windows folder keep their defaults.
SoundPlaces DesktopSoundPlaces(const std::string& program_dir, const std::string& data_folder) {
  SoundPlaces places;
  places.program_dir = program_dir;
  places.xdg = true;
  places.data_folder = data_folder;
  places.xdg_data_home = Env("XDG_DATA_HOME");
  places.home = Env("HOME");
  places.xdg_data_dirs = Env("XDG_DATA_DIRS");
  return places;
}

}  // namespace ui
