// The scenario generator: weighted choices for sizes, command lines and actions, biased towards the
// places where the program's rules change (the 9th mouse move, a page's last row, the last second
// of the countdown, the 10th long time-out, the edges of the OK button and the emblem).
#include "tests/fuzz/scenario_gen.h"

#include <algorithm>
#include <cctype>
#include <tuple>

namespace doodlix::fuzz {

namespace {

constexpr ui::Size kCommonSizes[] = {
    {640, 480},   {800, 600},   {1024, 768},  {1280, 720},  {1280, 1024}, {1366, 768},
    {1440, 900},  {1600, 900},  {1920, 1080}, {1920, 1200}, {2560, 1440}, {320, 240},
    {3840, 2160}, {1024, 600},  {1280, 800},  {7680, 4320},
};

constexpr const char* kCommandLines[] = {"/c", "/C", "", "/s", "-c", "/S", " /c ", "\t/c", "/c:1234",
                                         "/cx", "/p 1234", "c", "//c", "/c /c", "/s /c", "-s"};

// Characters a key line can type as themselves ('#' would start a comment).
constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                          "`~!@$%^&*()-_=+[{]}\\|;:'\",<.>/?";

constexpr const char* kNames[] = {"Enter", "Esc", "Escape", "Space", "Backspace", "Tab", "Left",
                                  "Right", "Up", "Down", "Insert", "Delete", "Home", "End",
                                  "PageUp", "PageDown", "F1", "F2", "F3", "F4", "F5", "F6", "F7",
                                  "F8", "F9", "F10", "F11", "F12", "Shift", "Ctrl", "Alt"};

// The keys the about window acts on, written in the ways a user (or a scenario author) might.
constexpr const char* kAboutChords[] = {
    "ctrl+shift+R", "Ctrl+Shift+r", "shift+ctrl+R", "ctrl+R", "CTRL+SHIFT+R",
    "ctrl+shift+S", "Ctrl+Shift+s", "shift+ctrl+S", "ctrl+S",
    "ctrl+shift+W", "Ctrl+Shift+w", "shift+ctrl+W", "ctrl+W",
};
constexpr const char* kOkKeys[] = {"Enter", "Space", "alt+o", "Alt+O", "alt+shift+o",
                                   "ctrl+shift+Q", "Ctrl+Shift+q", "shift+ctrl+Q", "ctrl+Q"};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Whether typing this token asks "Exit Windows?" on the about window (Ctrl+Shift+W, any spelling).
bool AsksExitWindows(const std::string& token) {
  const std::string t = Lower(token);
  return t.size() >= 2 && t.back() == 'w' && t[t.size() - 2] == '+' && t.find("ctrl") != std::string::npos;
}

}  // namespace

ScenarioGen::ScenarioGen(std::uint64_t seed) : rng_(seed) {
  Settings& s = settings_;
  switch (rng_.Weighted({30, 30, 25, 15})) {
    case 0: {
      const ui::Size size = rng_.Pick(kCommonSizes);
      s.screen_w = size.w;
      s.screen_h = size.h;
      // Every page clears the whole window, so big screens cost the most time (and memory) per run:
      // keep them to a share that still sees them often.
      if (size.w > 1366 && rng_.Percent(size.w > 2560 ? 80 : 50)) s.screen_w = 800, s.screen_h = 600;
      break;
    }
    case 1:  // tiny: smaller than a stamp, a row or a page
      s.screen_w = rng_.Int(1, 120);
      s.screen_h = rng_.Int(1, 120);
      break;
    case 2:
      s.screen_w = rng_.Int(100, 1300);
      s.screen_h = rng_.Int(100, 1000);
      break;
    default:  // anything, spread over the orders of magnitude
      s.screen_w = static_cast<int>(std::min<std::int64_t>(7680, rng_.Between(1, 1 << rng_.Int(1, 13))));
      s.screen_h = static_cast<int>(std::min<std::int64_t>(4320, rng_.Between(1, 1 << rng_.Int(1, 13))));
      break;
  }
  if (static_cast<std::int64_t>(s.screen_w) * s.screen_h > 3840 * 2160 && rng_.Percent(50)) {
    s.screen_w = std::min(s.screen_w, 1920);
    s.screen_h = std::min(s.screen_h, 1080);
  }

  s.other_copy = rng_.Percent(4);
  s.wav_present = rng_.Percent(50);
  s.exit_refused = rng_.Percent(50);
  if (rng_.Percent(3)) s.fail_window = rng_.Percent(50) ? "frmDoodlix" : "frmAboutDoodlix";

  switch (rng_.Weighted({25, 5, 18, 12, 8, 12, 20})) {
    case 0: s.command_line = "/c"; break;
    case 1: s.command_line = "/C"; break;
    case 2: s.command_line = ""; break;
    case 3: s.command_line = "/s"; break;
    case 4: s.command_line = "-c"; break;
    case 5: s.command_line = rng_.Pick(kCommandLines); break;
    default: {
      // Random bytes: anything a line can hold (no line break, no comment sign), UTF-8 or not.
      const int length = rng_.Percent(80) ? rng_.Int(0, 40) : rng_.Int(200, 5000);
      for (int i = 0; i < length; ++i) {
        char c = static_cast<char>(rng_.Int(0, 255));
        if (c == '\n' || c == '#') c = '/';
        s.command_line += c;
      }
      break;
    }
  }

  Profile& p = profile_;
  switch (rng_.Weighted({50, 15, 15, 10, 10})) {
    case 0: p.ending_keys = 50; break;  // the usual mix
    case 1: p.ending_keys = 15; break;                          // rarely ends a window by key
    case 2: p.mouse = 50; p.key = 15; break;                    // mostly mouse
    case 3: p.wait = 50; p.key = 15; p.mouse = 15; break;       // mostly waiting
    default: p.cycler = true; p.ending_keys = 10; break;        // back and forth between windows
  }
  if (rng_.Percent(30)) p.in_tick = 15;
}

std::string ScenarioGen::Header() const {
  const Settings& s = settings_;
  std::string out = "screen " + std::to_string(s.screen_w) + " " + std::to_string(s.screen_h) + "\n";
  if (s.other_copy) out += "other-copy\n";
  out += s.wav_present ? "wav present\n" : "wav absent\n";
  out += s.exit_refused ? "exit-windows refuse\n" : "exit-windows accept\n";
  if (!s.fail_window.empty()) out += "fail-window " + s.fail_window + "\n";
  out += "start " + s.command_line + "\n";
  return out;
}

std::string ScenarioGen::Answer() { return rng_.Percent(70) ? "answer yes" : "answer no"; }

std::string ScenarioGen::Wait(std::int64_t time_left_ms) {
  std::int64_t ms = 0;
  switch (rng_.Weighted({8, 20, 20, 25, 15, 7, 5})) {
    case 0: ms = 0; break;
    case 1: ms = rng_.Between(1, 99); break;
    case 2: ms = 100 * rng_.Between(1, 20) + rng_.Between(-1, 1); break;  // around the stamp ticks
    case 3: ms = rng_.Between(100, 5000); break;
    case 4: ms = 1000 * rng_.Between(5, 60) + rng_.Between(-1, 1); break;  // around the seconds
    case 5: ms = rng_.Between(54000, 58000); break;  // across the end of a countdown
    default: ms = rng_.Between(60000, 330000); break;  // minutes
  }
  ms = std::clamp<std::int64_t>(ms, 0, std::max<std::int64_t>(0, time_left_ms));
  return "wait " + std::to_string(ms);
}

std::pair<int, int> ScenarioGen::PointIn(const ui::Rect& r) {
  // Inside, on an edge or a corner, or just outside: where off-by-one faults show.
  int x = 0, y = 0;
  switch (rng_.Weighted({50, 25, 25})) {
    case 0:
      x = rng_.Int(r.x, r.x + std::max(0, r.w - 1));
      y = rng_.Int(r.y, r.y + std::max(0, r.h - 1));
      break;
    case 1: {
      const int xs[] = {r.x, r.x + r.w - 1};
      const int ys[] = {r.y, r.y + r.h - 1};
      x = rng_.Pick(xs);
      y = rng_.Pick(ys);
      break;
    }
    default: {
      const int xs[] = {r.x - 1, r.x, r.x + r.w / 2, r.x + r.w - 1, r.x + r.w};
      const int ys[] = {r.y - 1, r.y, r.y + r.h / 2, r.y + r.h - 1, r.y + r.h};
      x = rng_.Pick(xs);
      y = rng_.Pick(ys);
      break;
    }
  }
  return {std::clamp(x, 0, settings_.screen_w - 1), std::clamp(y, 0, settings_.screen_h - 1)};
}

std::pair<int, int> ScenarioGen::Point(const View& view, bool aim_at_about) {
  if (aim_at_about && view.about_shown && view.ok_button && view.emblem) {
    switch (rng_.Weighted({40, 35, 25})) {
      case 0: return PointIn(*view.emblem);
      case 1: return PointIn(*view.ok_button);
      default: if (view.about_client) return PointIn(*view.about_client); break;
    }
  }
  const int w = settings_.screen_w, h = settings_.screen_h;
  switch (rng_.Weighted({80, 20})) {
    case 0: return {rng_.Int(0, w - 1), rng_.Int(0, h - 1)};
    default: {
      const int xs[] = {0, w - 1, w / 2};
      const int ys[] = {0, h - 1, h / 2};
      return {rng_.Pick(xs), rng_.Pick(ys)};
    }
  }
}

std::string ScenarioGen::RandomKey() {
  if (rng_.Percent(60)) return std::string(1, kChars[rng_.Int(0, static_cast<int>(sizeof kChars) - 2)]);
  std::string name = rng_.Pick(kNames);
  switch (rng_.Weighted({70, 15, 15})) {
    case 0: break;
    case 1: name = Lower(name); break;
    default: name = Upper(name); break;
  }
  return name;
}

std::string ScenarioGen::Chord(const std::string& key) {
  // A random set of modifiers, each at most once, in a random order.
  const char* mods[] = {"shift", "ctrl", "alt"};
  std::string out;
  for (int i = 2; i > 0; --i) std::swap(mods[i], mods[rng_.Int(0, i)]);
  const std::string k = Lower(key);
  const int count = rng_.Int(1, 3);
  for (int i = 0; i < count; ++i) {
    if (k == mods[i]) continue;  // "shift+shift" is no key
    std::string m = mods[i];
    if (rng_.Percent(30)) m[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(m[0])));
    out += m + "+";
  }
  return out + key;
}

std::string ScenarioGen::KeyToken(const View& view, int& answers_needed) {
  const int ending = profile_.ending_keys;
  std::string token;
  switch (rng_.Weighted({30, 12, view.about_shown ? 30 : 10, 8 * ending / 100 + 1, 15, 5 * ending / 100})) {
    case 0: token = std::string(1, kChars[rng_.Int(0, static_cast<int>(sizeof kChars) - 2)]); break;
    case 1: token = RandomKey(); break;
    case 2: token = rng_.Pick(kAboutChords); break;
    case 3: token = rng_.Pick(kOkKeys); break;
    case 4: token = Chord(RandomKey()); break;
    default: token = rng_.Percent(50) ? "alt+o" : "ctrl+shift+Q"; break;
  }
  if (AsksExitWindows(token)) ++answers_needed;
  return token;
}

std::string ScenarioGen::KeyLine(const View& view, int& answers_needed) {
  std::string line = "key";
  // On the saver, a user who does not mean to end it types keys that make no character.
  const bool gentle = view.saver_shown && rng_.Percent(100 - profile_.ending_keys / 2);
  const int tokens = rng_.Percent(70) ? 1 : rng_.Int(2, 6);
  for (int i = 0; i < tokens; ++i) {
    std::string token;
    if (gentle && i == 0) {
      const char* quiet[] = {"Shift", "Ctrl", "Alt", "Left", "Right", "Up", "Down", "F1", "F5",
                             "F12", "Home", "End", "Insert", "Delete", "PageUp", "alt+a", "alt+x"};
      token = rng_.Pick(quiet);
    } else {
      token = KeyToken(view, answers_needed);
    }
    line += " " + token;
  }
  return line;
}

void ScenarioGen::InTick(const View& view, std::int64_t time_left_ms, std::vector<std::string>& lines) {
  struct Target {
    const char* timer;
    int min_ms, max_ms;  // a wait that takes in at least one tick
  };
  constexpr Target kSaverTimers[] = {{"tmrDoodlix", 100, 400}, {"tmrDoodlix", 100, 250}, {"tmrDoodlix", 100, 6000},
                                     {"tmrPause", 5000, 12000}, {"tmrMCReset", 5000, 6000}};
  constexpr Target kAboutTimers[] = {{"tmrEnd", 1000, 3000}, {"tmrEnd", 1000, 56000}, {"tmrCursor", 1, 500},
                                     {"tmrUFO", 2250, 9000}, {"TmrLongOut", 30000, 31000}, {"tmrAnimStart", 3750, 4000}};
  const Target& t = view.saver_shown ? rng_.Pick(kSaverTimers) : rng_.Pick(kAboutTimers);
  constexpr const char* kRacingKeys[] = {"a", "ctrl+shift+R", "a ctrl+shift+R", "ctrl+shift+R a", "Enter",
                                         "ctrl+shift+S", "ctrl+shift+W", "ctrl+shift+R a ctrl+shift+R", "x y",
                                         "Shift", "alt+o", "ctrl+shift+Q", "F1 b"};
  const std::string keys = rng_.Pick(kRacingKeys);
  if (keys == "ctrl+shift+W") lines.push_back(Answer());
  lines.push_back(std::string(kInTickPrefix) + t.timer + ": " + keys);
  lines.push_back("wait " + std::to_string(std::min(time_left_ms, rng_.Between(t.min_ms, t.max_ms))));
}

std::vector<std::string> ScenarioGen::Next(const View& view, std::int64_t time_left_ms) {
  std::vector<std::string> lines;
  const Profile& p = profile_;

  if (p.cycler && rng_.Percent(70)) {
    // Leave the saver with a character, stay in the about window long enough for a long time-out
    // tick (or the whole countdown), then go back.
    if (view.saver_shown) {
      lines.push_back(rng_.Percent(50) ? "key a" : "key " + std::string(1, kChars[rng_.Int(0, 61)]));
    } else if (view.about_shown) {
      lines.push_back("wait " + std::to_string(std::min(time_left_ms, rng_.Between(30000, 56500))));
      lines.push_back(rng_.Percent(85) ? "key ctrl+shift+R" : "key ctrl+shift+S");
    } else {
      lines.push_back(Wait(time_left_ms));
    }
    return lines;
  }

  if (p.in_tick > 0 && (view.saver_shown || view.about_shown) && rng_.Percent(p.in_tick)) {
    InTick(view, time_left_ms, lines);
    return lines;
  }

  switch (rng_.Weighted({p.wait, p.key, p.mouse, p.expose, p.macro})) {
    case 0:
      lines.push_back(Wait(time_left_ms));
      break;
    case 1: {
      int answers = 0;
      std::string line = KeyLine(view, answers);
      // Each "Exit Windows?" box takes an answer; one more now and then is left unused.
      for (int i = 0; i < answers; ++i) lines.push_back(Answer());
      if (rng_.Percent(3)) lines.push_back(Answer());
      lines.push_back(std::move(line));
      break;
    }
    case 2: {
      const bool at_about = view.about_shown && rng_.Percent(70);
      switch (rng_.Weighted({20, 30, 25, 25})) {
        case 0: {
          const auto [x, y] = Point(view, at_about);
          lines.push_back("move " + std::to_string(x) + " " + std::to_string(y));
          break;
        }
        case 1: {
          // A burst, often of exactly as many moves as it takes to end the saver, or one short.
          const int n = rng_.Percent(50) ? rng_.Int(7, 10) : rng_.Int(1, 20);
          const bool still = rng_.Percent(20);  // the same point over and over
          auto [x, y] = Point(view, false);
          for (int i = 0; i < n; ++i) {
            if (!still) std::tie(x, y) = Point(view, false);
            lines.push_back("move " + std::to_string(x) + " " + std::to_string(y));
          }
          break;
        }
        case 2: {
          const auto [x, y] = Point(view, at_about);
          lines.push_back("click " + std::to_string(x) + " " + std::to_string(y));
          break;
        }
        default: {
          const auto [x, y] = Point(view, at_about);
          lines.push_back("dblclick " + std::to_string(x) + " " + std::to_string(y));
          break;
        }
      }
      break;
    }
    case 3:
      lines.push_back("expose");
      break;
    default:
      // Timed patterns: a burst split by a wait (a count cleared or not in between), a page's end,
      // the countdown's last seconds.
      switch (rng_.Weighted({30, 30, 40})) {
        case 0: {
          const int before = rng_.Int(1, 8);
          for (int i = 0; i < before; ++i) lines.push_back("move " + std::to_string(i % settings_.screen_w) + " 0");
          lines.push_back("wait " + std::to_string(std::min(time_left_ms, rng_.Between(4000, 6000))));
          for (int i = 0; i < 9 - before + rng_.Int(-1, 1); ++i) lines.push_back("move 0 " + std::to_string(i % settings_.screen_h));
          break;
        }
        case 1:
          lines.push_back("wait " + std::to_string(std::min(time_left_ms, rng_.Between(54990, 55010))));
          lines.push_back(rng_.Percent(50) ? "key ctrl+shift+S" : "expose");
          lines.push_back("wait " + std::to_string(std::min(time_left_ms, rng_.Between(990, 1010))));
          break;
        default: {
          lines.push_back(Wait(time_left_ms));
          int answers = 0;
          std::string line = KeyLine(view, answers);
          for (int i = 0; i < answers; ++i) lines.push_back(Answer());
          lines.push_back(std::move(line));
          break;
        }
      }
      break;
  }
  return lines;
}

}  // namespace doodlix::fuzz
