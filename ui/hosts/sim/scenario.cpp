// The scenario parser and the key-name table of doodlix-sim. Everything is checked here, up front,
// so a run never stops half-way on a typing mistake.
#include "ui/hosts/sim/scenario.h"

#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <utility>

#include "ui/geometry.h"
#include "ui/kit/keys.h"
#include "ui/layer/strings.h"

namespace ui::sim {

ScenarioError::ScenarioError(int line, std::string reason)
    : line_(line),
      reason_(std::move(reason)),
      what_(line_ > 0 ? "line " + std::to_string(line_) + ": " + reason_ : reason_) {}

namespace {


std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters because tolower is undefined for negative values, which a plain char above
  // 127 can have.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// ---- Keys

struct KeyName {
  const char* name;
  int code;
  // Handed to CharCodeFor along with the code and shift state. Of the named keys only space has a
  // character here; the others hold 0.
  char32_t text;
};

// Named keys, matched without regard to case.
constexpr std::array<KeyName, 19> kNamedKeys{{
    {"enter", key::kReturn, 0},  {"esc", key::kEscape, 0},    {"escape", key::kEscape, 0},
    {"space", key::kSpace, ' '}, {"backspace", key::kBack, 0}, {"tab", key::kTab, 0},
    {"left", key::kLeft, 0},     {"right", key::kRight, 0},   {"up", key::kUp, 0},
    {"down", key::kDown, 0},     {"insert", 45, 0},           {"delete", 46, 0},
    {"home", 36, 0},             {"end", 35, 0},              {"pageup", 33, 0},
    {"pagedown", 34, 0},         {"shift", key::kShift, 0},   {"ctrl", key::kControl, 0},
    {"alt", key::kMenu, 0},
}};

// Punctuation of a US keyboard: the unshifted and shifted character of each key and its key code.
struct PunctKey {
  // Digits are listed too, because Shift turns them into punctuation; their key code is the
  // digit's own character code, 49 for '1'.
  char plain;
  char shifted;
  int code;
};
constexpr std::array<PunctKey, 21> kPunctKeys{{
    {'`', '~', 192}, {'1', '!', '1'}, {'2', '@', '2'}, {'3', '#', '3'}, {'4', '$', '4'},
    {'5', '%', '5'}, {'6', '^', '6'}, {'7', '&', '7'}, {'8', '*', '8'}, {'9', '(', '9'},
    {'0', ')', '0'}, {'-', '_', 189}, {'=', '+', 187}, {'[', '{', 219}, {']', '}', 221},
    {'\\', '|', 220}, {';', ':', 186}, {'\'', '"', 222}, {',', '<', 188}, {'.', '>', 190},
    {'/', '?', 191},
}};

// The result 0 doubles as "not a modifier", which AppendChord tests for.
int ModifierBit(std::string_view word) {
  const std::string w = Lower(word);
  if (w == "shift") return kShiftMask;
  if (w == "ctrl") return kCtrlMask;
  if (w == "alt") return kAltMask;
  return 0;
}

// Expects exactly one modifier bit: whatever is neither Shift nor Ctrl comes out as Alt.
int ModifierCode(int bit) {
  return bit == kShiftMask ? key::kShift : bit == kCtrlMask ? key::kControl : key::kMenu;
}

// The key a single character is typed with: key code, and whether it needs Shift.
std::optional<std::pair<int, bool>> CharKey(char c) {
  // Both cases share the code of the capital: 'r' gives 82 without Shift, 'R' gives 82 with it.
  if (c >= 'a' && c <= 'z') return std::pair{c - 'a' + 'A', false};
  if (c >= 'A' && c <= 'Z') return std::pair{static_cast<int>(c), true};
  for (const PunctKey& k : kPunctKeys) {
    if (c == k.plain) return std::pair{k.code, false};
    if (c == k.shifted) return std::pair{k.code, true};
  }
  return std::nullopt;
}

// The way back from CharKey: code 82 gives 'r', or 'R' with Shift, and code 49 with Shift gives
// '!'. A code outside the letters and kPunctKeys gives 0.
char TextOf(int code, bool shift) {
  if (code >= 'A' && code <= 'Z') return static_cast<char>(shift ? code : code - 'A' + 'a');
  for (const PunctKey& k : kPunctKeys)
    if (code == k.code) return shift ? k.shifted : k.plain;
  return 0;
}

ScenarioError BadKey(std::string_view token) {
  return ScenarioError(0, "bad key name '" + std::string(token) + "'");
}

// A key event for the active window.
InputEvent KeyEvent(int code, int shift, int char_code) {
  InputEvent event;
  event.kind = InputEvent::Kind::kKey;
  event.key_code = code;
  event.shift = shift;
  event.char_code = char_code;
  return event;
}

// Appends one press per modifier in the order written, then the final key; each event's shift
// state includes the modifiers pressed so far. "ctrl+shift+R" gives Ctrl with state 2, Shift with
// state 3, then code 82 with state 3. Events already appended stay in `out` when a later part
// throws.
void AppendChord(std::string_view token, std::vector<InputEvent>& out) {
  // Split "ctrl+shift+R" into modifiers and the final key; "+" alone and "ctrl++" type a plus.
  std::vector<std::string_view> parts;
  std::string_view rest = token;
  std::string_view last;
  if (rest == "+") {
    last = rest;
  } else {
    // "ctrl++" becomes the key "+" and the rest "ctrl". A bare "++" leaves an empty rest, which is
    // refused below as a modifier.
    if (rest.size() >= 2 && rest.substr(rest.size() - 2) == "++") {
      last = rest.substr(rest.size() - 1);
      rest = rest.substr(0, rest.size() - 2);
    }
    std::size_t start = 0;
    while (true) {
      const std::size_t plus = rest.find('+', start);
      // Empty pieces are kept on purpose, so that they fail later: "+a" has an empty modifier, and
      // "ctrl+" an empty final key.
      parts.push_back(rest.substr(start, plus == std::string_view::npos ? rest.npos : plus - start));
      if (plus == std::string_view::npos) break;
      start = plus + 1;
    }
    if (last.empty()) {
      last = parts.back();
      parts.pop_back();
    }
  }

  int shift = 0;
  auto press_modifier = [&](int bit) {
    // Refuses a modifier named twice, as in "ctrl+ctrl+a".
    if (shift & bit) throw BadKey(token);
    shift |= bit;
    out.push_back(KeyEvent(ModifierCode(bit), shift, -1));
  };
  for (std::string_view part : parts) {
    const int bit = ModifierBit(part);
    if (bit == 0) throw BadKey(token);
    press_modifier(bit);
  }
  if (last.empty()) throw BadKey(token);

  // A chord may consist of modifiers alone: "shift" or "ctrl+alt" ends with the press of the
  // modifier itself.
  if (const int bit = ModifierBit(last); bit != 0) {
    press_modifier(bit);
    return;
  }

  int code = 0;
  char32_t text = 0;
  if (last.size() == 1) {
    const auto k = CharKey(last[0]);
    if (!k) throw BadKey(token);
    code = k->first;
    // A lone "R" or "!" gets its Shift press added. When the chord already names Shift this is
    // skipped, since a second press would throw.
    if (k->second && !(shift & kShiftMask)) press_modifier(kShiftMask);
    // Worked out from the key and the final shift state, not from the character written: "shift+r"
    // types 'R' and "shift+1" types '!'.
    text = static_cast<unsigned char>(TextOf(code, (shift & kShiftMask) != 0));
  } else {
    const std::string name = Lower(last);
    bool found = false;
    for (const KeyName& k : kNamedKeys) {
      if (name == k.name) {
        code = k.code;
        text = k.text;
        found = true;
        break;
      }
    }
    if (!found && name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
      int n = 0;
      const auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
      // The whole rest must be a number from 1 to 12 without a leading zero, so "f12" gives kF1 +
      // 11 while "f13", "f01" and "f1x" are refused.
      if (ec == std::errc() && p == name.data() + name.size() && n >= 1 && n <= 12 && name[1] != '0') {
        code = key::kF1 + n - 1;
        found = true;
      }
    }
    if (!found) throw BadKey(token);
  }
  out.push_back(KeyEvent(code, shift, CharCodeFor(code, shift, text)));
}

// ---- Lines

struct Usage {
  const char* name;
  Command command;
  const char* usage;
  bool setting;    // only before start
  bool needs_run;  // only after start
};

// Commands with neither flag set may stand on both sides of start; start itself is one of them, as
// its own case refuses a second one.
constexpr std::array<Usage, 15> kCommands{{
    {"screen", Command::kScreen, "screen W H", true, false},
    {"other-copy", Command::kOtherCopy, "other-copy", true, false},
    {"wav", Command::kWav, "wav present|absent", true, false},
    {"exit-windows", Command::kExitWindows, "exit-windows accept|refuse", true, false},
    {"fail-window", Command::kFailWindow, "fail-window FORMNAME", true, false},
    {"answer", Command::kAnswer, "answer yes|no", false, false},
    {"start", Command::kStart, "start [ARGS]", false, false},
    {"wait", Command::kWait, "wait MS", false, true},
    {"key", Command::kKey, "key KEYS", false, true},
    {"move", Command::kMove, "move X Y", false, true},
    {"click", Command::kClick, "click X Y", false, true},
    {"dblclick", Command::kDblClick, "dblclick X Y", false, true},
    {"expose", Command::kExpose, "expose", false, true},
    {"png", Command::kPng, "png NAME", false, true},
    {"msgbox-png", Command::kMsgBoxPng, "msgbox-png NAME", false, false},
}};

// Also the first bound on pointer coordinates, before they are checked against the actual screen.
// It keeps the casts of the screen size to int in range.
constexpr std::int64_t kMaxScreen = 16384;
constexpr std::int64_t kMaxWait = 2147483647;

// Reads the arguments of one line and gives its errors that line's number. The arguments are views
// into the scenario text, which must outlive the parser.
class LineParser {
 public:
  LineParser(int line, const Usage& usage, std::vector<std::string_view> args)
      : line_(line), usage_(usage), args_(std::move(args)) {}

  ScenarioError Error(const std::string& reason) const { return ScenarioError(line_, reason); }
  ScenarioError UsageError(const std::string& reason) const {
    return Error(reason + " (usage: " + usage_.usage + ")");
  }

  // Must come before Number or Choice, which index the arguments without checking the count.
  void ExpectCount(std::size_t n) const {
    if (args_.size() < n) throw UsageError("missing argument");
    if (args_.size() > n) throw UsageError("extra argument '" + std::string(args_[n]) + "'");
  }

  std::int64_t Number(std::size_t i, std::int64_t lo, std::int64_t hi) const {
    const std::string_view s = args_[i];
    std::int64_t v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character that is not a digit, so the end is compared too:
    // "12px" is bad. A value too large for 64 bits and a leading '+' are also bad numbers; a minus
    // sign is refused before the range check.
    if (s.empty() || s[0] == '-' || ec != std::errc() || p != s.data() + s.size())
      throw UsageError("bad number '" + std::string(s) + "'");
    if (v < lo || v > hi) throw UsageError("out of range '" + std::string(s) + "'");
    return v;
  }

  // Returns true for the word passed first, so the order at the call decides what the flag means.
  bool Choice(std::size_t i, std::string_view yes, std::string_view no) const {
    if (args_[i] == yes) return true;
    if (args_[i] == no) return false;
    throw UsageError("bad value '" + std::string(args_[i]) + "'");
  }

  const std::vector<std::string_view>& args() const { return args_; }

 private:
  int line_;
  const Usage& usage_;
  std::vector<std::string_view> args_;
};

}  // namespace

std::vector<InputEvent> KeyEvents(std::string_view keys) {
  std::vector<InputEvent> out;
  for (std::string_view token : strings::SplitWords(keys)) AppendChord(token, out);
  // Words of blanks alone give no events, which counts as an error rather than as an empty key
  // press.
  if (out.empty()) throw ScenarioError(0, "missing argument");
  return out;
}

Scenario ParseScenario(std::string_view text) {
  Scenario scenario;
  // Lines count from 1, so 0 can mean that no start has been seen.
  int start_line = 0;
  Size screen{640, 480};
  int number = 0;
  std::size_t pos = 0;
  // The last line sets pos to one past the size, which ends the loop. Text that ends in a newline
  // gets one more pass with an empty line, which is skipped.
  while (pos <= text.size()) {
    const std::size_t eol = text.find('\n', pos);
    std::string_view raw = text.substr(pos, eol == std::string_view::npos ? text.npos : eol - pos);
    pos = eol == std::string_view::npos ? text.size() + 1 : eol + 1;
    ++number;
    // Cuts at a '#' anywhere, also inside an argument, so that key has to be written "shift+3".
    if (const std::size_t hash = raw.find('#'); hash != std::string_view::npos)
      raw = raw.substr(0, hash);
    const std::string_view line = strings::Trim(raw);
    if (line.empty()) continue;

    std::vector<std::string_view> words = strings::SplitWords(line);
    const std::string_view name = words.front();
    const Usage* usage = nullptr;
    for (const Usage& u : kCommands)
      if (name == u.name) usage = &u;
    if (!usage) throw ScenarioError(number, "unknown command '" + std::string(name) + "'");
    if (usage->setting && start_line)
      throw ScenarioError(number, "'" + std::string(name) + "' must come before start");
    if (usage->needs_run && !start_line)
      throw ScenarioError(number, "'" + std::string(name) + "' before start");

    Step step;
    step.line = number;
    step.command = usage->command;
    step.text = std::string(line);
    // Makes argument 0 the first word after the command. `name` stays valid, as it views the text
    // and not this vector.
    words.erase(words.begin());
    const LineParser p(number, *usage, words);

    switch (usage->command) {
      case Command::kScreen:
        p.ExpectCount(2);
        step.a = p.Number(0, 1, kMaxScreen);
        step.b = p.Number(1, 1, kMaxScreen);
        // Settings come before start and pointer commands after it, so this size is final by the
        // time a point is checked; of several screen lines the last counts.
        screen = {static_cast<int>(step.a), static_cast<int>(step.b)};
        break;
      case Command::kOtherCopy:
      case Command::kExpose:
        p.ExpectCount(0);
        break;
      case Command::kWav:
        p.ExpectCount(1);
        step.flag = p.Choice(0, "present", "absent");
        break;
      case Command::kExitWindows:
        p.ExpectCount(1);
        // The flag is true for "refuse", the reverse of what the command's name suggests.
        step.flag = p.Choice(0, "refuse", "accept");
        break;
      case Command::kAnswer:
        p.ExpectCount(1);
        step.flag = p.Choice(0, "yes", "no");
        break;
      case Command::kFailWindow:
        p.ExpectCount(1);
        step.arg = std::string(p.args()[0]);
        break;
      case Command::kStart:
        if (start_line)
          throw ScenarioError(number, "second start (the first is on line " +
                                          std::to_string(start_line) + ")");
        start_line = number;
        // Takes the rest of the line whole, inner spacing included, so there is no argument count
        // to check.
        step.arg = std::string(strings::Trim(line.substr(name.size())));
        break;
      case Command::kWait:
        p.ExpectCount(1);
        step.a = p.Number(0, 0, kMaxWait);
        break;
      case Command::kKey:
        if (p.args().empty()) throw p.UsageError("missing argument");
        try {
          step.keys = KeyEvents(line.substr(name.size()));
        } catch (const ScenarioError& e) {
          throw ScenarioError(number, e.reason());
        }
        break;
      case Command::kMove:
      case Command::kClick:
      case Command::kDblClick:
        p.ExpectCount(2);
        step.a = p.Number(0, 0, kMaxScreen);
        step.b = p.Number(1, 0, kMaxScreen);
        // The size itself is already outside: on a 640 x 480 screen the last point is 639,479.
        if (step.a >= screen.w || step.b >= screen.h)
          throw ScenarioError(number, "point " + std::to_string(step.a) + "," +
                                          std::to_string(step.b) + " is off the " +
                                          std::to_string(screen.w) + " x " +
                                          std::to_string(screen.h) + " screen");
        break;
      case Command::kPng:
      case Command::kMsgBoxPng: {
        p.ExpectCount(1);
        const std::string_view png = p.args()[0];
        // Admits a bare file name only, with no folder part.
        if (png.find('/') != png.npos || png == "." || png == "..")
          throw p.UsageError("bad value '" + std::string(png) + "'");
        step.arg = std::string(png);
        break;
      }
    }
    scenario.steps.push_back(std::move(step));
  }
  return scenario;
}

}  // namespace ui::sim
