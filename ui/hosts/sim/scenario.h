// Scenario files of doodlix-sim: one command a line, parsed and checked as a whole before anything
// runs, and the key names that `key` lines (and tests) use to type.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "ui/layer/host.h"

namespace ui::sim {

// A scenario that cannot be parsed, or that cannot go on while it runs (a message box with no answer
// left). line is the 1-based scenario line, 0 when the error is not tied to one. Deliberately not a
// std::runtime_error, so that nothing in the layer mistakes it for a run-time error of the program.
class ScenarioError : public std::exception {
 public:
  ScenarioError(int line, std::string reason);
  int line() const { return line_; }
  const std::string& reason() const { return reason_; }
  // "line N: reason", or just the reason when line is 0.
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  int line_;
  std::string reason_;
  std::string what_;
};

enum class Command {
  kScreen,       // screen W H
  kOtherCopy,    // other-copy
  kWav,          // wav present|absent
  kExitWindows,  // exit-windows accept|refuse
  kFailWindow,   // fail-window FORMNAME
  kAnswer,       // answer yes|no
  kStart,        // start [ARGS]
  kWait,         // wait MS
  kKey,          // key KEYS
  kMove,         // move X Y
  kClick,        // click X Y
  kDblClick,     // dblclick X Y
  kExpose,       // expose
  kPng,          // png NAME
  kMsgBoxPng,    // msgbox-png NAME
};

struct Step {
  int line = 0;                  // 1-based line number in the file
  Command command = Command::kStart;
  std::string text;              // the line without its comment and outer blanks
  std::string arg;               // start: the command line; png, msgbox-png: the name; fail-window: the form
  std::int64_t a = 0;            // screen: W; wait: MS; move/click/dblclick: X
  std::int64_t b = 0;            // screen: H; move/click/dblclick: Y
  bool flag = false;             // wav present, exit-windows refuse, answer yes
  std::vector<InputEvent> keys;  // key: the events in the order they are typed
};

struct Scenario {
  std::vector<Step> steps;  // blank and comment-only lines are left out
};

// Parses a whole scenario file; throws ScenarioError for the first malformed line.
Scenario ParseScenario(std::string_view text);

// The key events that typing `keys` makes: blank-separated keys, each a single character, a key
// name or a chord such as ctrl+shift+R. Modifiers go down first, in the order written, as on a real
// keyboard; a character that needs Shift (A, !) is typed with Shift. Throws ScenarioError (line 0)
// "bad key name '...'" for a key it does not know, or "missing argument" for no key at all.
std::vector<InputEvent> KeyEvents(std::string_view keys);

}  // namespace ui::sim
