// Random doodlix-sim scenarios from a seed: the machine's settings and start line up front, then
// the user's actions a few lines at a time, aimed at what is on the screen at that moment. Every
// line is plain scenario language, so a run can be written out and replayed with doodlix-sim.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/fuzz/rng.h"
#include "ui/geometry.h"

namespace doodlix::fuzz {

// The settings lines of a scenario and its start line.
struct Settings {
  int screen_w = 640;
  int screen_h = 480;
  bool other_copy = false;
  bool wav_present = false;
  bool exit_refused = false;
  std::string fail_window;   // empty: no window fails
  std::string command_line;  // as written after "start " (the parser drops outer blanks)
};

// A comment line the runner acts on: "# in-tick TIMER: KEYS" types KEYS from inside the next tick
// of TIMER in the wait line that follows, as a user racing the timer would. doodlix-sim cannot do
// this (it sees only a comment), so scenarios with such lines replay differently there.
inline constexpr const char* kInTickPrefix = "# in-tick ";

// What the generator may aim at: the parts of the about window on the screen now, in screen pixels.
struct View {
  bool saver_shown = false;
  bool about_shown = false;
  std::optional<ui::Rect> about_client;
  std::optional<ui::Rect> ok_button;
  std::optional<ui::Rect> emblem;
};

class ScenarioGen {
 public:
  explicit ScenarioGen(std::uint64_t seed);

  const Settings& settings() const { return settings_; }
  // The scenario's first lines: settings, then start; each line ends with "\n".
  std::string Header() const;

  // The next action as one or more scenario lines (no "\n"): a wait, a key line with the answers
  // its message boxes need, a mouse burst, a click... Waits never go beyond time_left_ms.
  std::vector<std::string> Next(const View& view, std::int64_t time_left_ms);

 private:
  // How this seed's user behaves: relative weights of the kinds of action, and how often keys that
  // end a window (characters on the saver, OK keys on the about window) are typed.
  struct Profile {
    int wait = 30, key = 30, mouse = 25, expose = 5, macro = 10;
    int ending_keys = 100;  // percent of the usual rate
    bool cycler = false;    // mostly: leave the saver, linger in the about window, go back
    int in_tick = 0;        // weight of keys typed inside a timer's tick
  };

  std::string KeyLine(const View& view, int& answers_needed);
  std::string KeyToken(const View& view, int& answers_needed);
  std::string Chord(const std::string& key);
  std::string RandomKey();
  std::string Wait(std::int64_t time_left_ms);
  std::pair<int, int> Point(const View& view, bool aim_at_about);
  std::pair<int, int> PointIn(const ui::Rect& r);
  std::string Answer();
  void InTick(const View& view, std::int64_t time_left_ms, std::vector<std::string>& lines);

  Rng rng_;
  Settings settings_;
  Profile profile_;
};

}  // namespace doodlix::fuzz
