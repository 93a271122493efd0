// Checks the sound file search order (ui/run/sound_search.cpp) over a table of places: the current
// folder, the program's folder, the XDG data folders with their defaults and the rules for unset,
// empty and relative values, the Windows media folder and separator, names with a folder part,
// and the letter-case variants without repeats. And that the desktop's places come from the
// environment.
#include "ui/run/sound_search.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

// Gives SoundCandidates a file name and a set of places and compares the complete list of paths it
// returns, so order, gaps and repeats all count. Xdg and Windows build the places for the two
// kinds of desktop, and fields they leave alone keep their defaults, such as "." for the current
// folder. The paths are compared as text, so none of them has to exist. The second test covers the
// step before that, in which DesktopSoundPlaces fills the places from environment variables.
struct Case {
  const char* what;
  std::string name;
  ui::SoundPlaces places;
  Paths expected;
};

// An empty argument stands for an unset variable, which is also how DesktopSoundPlaces reports
// one.
ui::SoundPlaces Xdg(std::string data_home, std::string home, std::string data_dirs) {
  ui::SoundPlaces p;
  p.program_dir = "/opt/dx";
  p.xdg = true;
  p.data_folder = "doodlix";
  p.xdg_data_home = std::move(data_home);
  p.home = std::move(home);
  p.xdg_data_dirs = std::move(data_dirs);
  return p;
}

// The separator does more than join paths: with a backslash here, "C:\X\TADA.WAV" counts as having
// a folder part, while under the default separator "a\b" is a plain name.
ui::SoundPlaces Windows() {
  ui::SoundPlaces p;
  p.program_dir = "C:\\Saver";
  p.windows_media_dir = "C:\\WINDOWS\\Media";
  p.separator = '\\';
  return p;
}

TEST(SoundSearchTest, CandidatesComeInTheOrderOfThePlaces) {
  ui::SoundPlaces plain;
  // The trailing slash is deliberate: the expected paths hold one slash after "dx", not two.
  plain.program_dir = "/opt/dx/";
  ui::SoundPlaces nowhere;
  // The current folder is "." by default, so it must be cleared to get a set with no places at
  // all.
  nowhere.current_dir.clear();
  // All spellings for one folder come before the next folder. "Tada.wav" gives three, as given,
  // upper and lower; "TADA.WAV" gives two, since its upper-case form is the name itself.
  // "rel::/c/" splits into "rel", an empty part and "/c/", of which only the last is absolute and
  // kept; the default folders do not step in, because the variable was set.
  const std::vector<Case> cases = {
      {"current folder, then the program's; each as given, upper and lower case", "Tada.wav", plain,
       {"./Tada.wav", "./TADA.WAV", "./tada.wav", "/opt/dx/Tada.wav", "/opt/dx/TADA.WAV", "/opt/dx/tada.wav"}},
      {"case variants that are the name itself are not repeated", "TADA.WAV", plain,
       {"./TADA.WAV", "./tada.wav", "/opt/dx/TADA.WAV", "/opt/dx/tada.wav"}},
      {"XDG: data home, then each data folder, with doodlix/ below", "tada.wav",
       Xdg("/home/u/data", "/home/u", "/a:/b"),
       {"./tada.wav", "./TADA.WAV", "/opt/dx/tada.wav", "/opt/dx/TADA.WAV", "/home/u/data/doodlix/tada.wav",
        "/home/u/data/doodlix/TADA.WAV", "/a/doodlix/tada.wav", "/a/doodlix/TADA.WAV", "/b/doodlix/tada.wav",
        "/b/doodlix/TADA.WAV"}},
      {"XDG unset: ~/.local/share, /usr/local/share and /usr/share", "x", Xdg("", "/home/u", ""),
       {"./x", "./X", "/opt/dx/x", "/opt/dx/X", "/home/u/.local/share/doodlix/x", "/home/u/.local/share/doodlix/X",
        "/usr/local/share/doodlix/x", "/usr/local/share/doodlix/X", "/usr/share/doodlix/x", "/usr/share/doodlix/X"}},
      {"relative and empty XDG folders are ignored, and no HOME means no data home", "x",
       Xdg("data", "", "rel::/c/"),
       {"./x", "./X", "/opt/dx/x", "/opt/dx/X", "/c/doodlix/x", "/c/doodlix/X"}},
      {"a relative HOME is ignored too", "x", Xdg("", "home", "/d"),
       {"./x", "./X", "/opt/dx/x", "/opt/dx/X", "/d/doodlix/x", "/d/doodlix/X"}},
      {"Windows: current folder, the program's, then the system sounds", "TADA.WAV", Windows(),
       {".\\TADA.WAV", ".\\tada.wav", "C:\\Saver\\TADA.WAV", "C:\\Saver\\tada.wav", "C:\\WINDOWS\\Media\\TADA.WAV",
        "C:\\WINDOWS\\Media\\tada.wav"}},
      {"a name with a folder is only itself", "sounds/TADA.WAV", Xdg("", "/home/u", ""), {"sounds/TADA.WAV"}},
      {"a name with a Windows folder is only itself", "C:\\X\\TADA.WAV", Windows(), {"C:\\X\\TADA.WAV"}},
      {"a backslash is no folder on Linux", "a\\b", ui::SoundPlaces{}, {"./a\\b", "./A\\B"}},
      {"no places, no candidates", "x", nowhere, {}},
      {"an empty name has no candidates", "", Xdg("", "/home/u", ""), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::SoundCandidates(c.name, c.places), c.expected) << c.what;
  }
}

TEST(SoundSearchTest, DesktopPlacesComeFromTheEnvironment) {
  const char* home = std::getenv("HOME");
  // Copied before the setenv calls below, since changing the environment may invalidate the text
  // getenv points to.
  const std::string saved_home = home == nullptr ? "" : home;
  setenv("XDG_DATA_HOME", "/xh", 1);
  setenv("HOME", "/hm", 1);
  setenv("XDG_DATA_DIRS", "/x1:/x2", 1);
  const ui::SoundPlaces p = ui::DesktopSoundPlaces("/prog", "doodlix");
  EXPECT_EQ(p.current_dir, ".");
  EXPECT_EQ(p.program_dir, "/prog");
  EXPECT_TRUE(p.xdg);
  EXPECT_EQ(p.xdg_data_home, "/xh");
  EXPECT_EQ(p.home, "/hm");
  EXPECT_EQ(p.xdg_data_dirs, "/x1:/x2");
  EXPECT_EQ(p.windows_media_dir, "");
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_DATA_DIRS");
  // Unset variables come back as empty strings, not as the default folders; SoundCandidates puts
  // those in, as the "XDG unset" case shows.
  const ui::SoundPlaces unset = ui::DesktopSoundPlaces("", "doodlix");
  EXPECT_EQ(unset.xdg_data_home, "");
  EXPECT_EQ(unset.xdg_data_dirs, "");
  if (home != nullptr) setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
