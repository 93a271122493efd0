// Checks the doodlix-sim scenario parser: a table of malformed files against the exact line number
// and reason reported; a valid file against the steps it yields (comments, blanks, verbatim start
// arguments, settings); and a table of key names against the key events they type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/hosts/sim/scenario.h"

namespace ui::sim {
namespace {

// Each text is parsed on its own and must throw a ScenarioError; the line, the reason and the
// combined message are compared exactly, so rewording a parser message means changing this table
// too.
TEST(ScenarioTest, MalformedLinesAreReportedWithLineAndReason) {
  // The line is counted from 1 over the whole text, and the reason is the bare message without its
  // "line N: " prefix.
  struct Case {
    std::string text;
    int line;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"bogus\n", 1, "unknown command 'bogus'"},
      {"Start\n", 1, "unknown command 'Start'"},
      {"# only a comment\n\n   \nscreen 640\n", 4, "missing argument (usage: screen W H)"},
      {"screen 640 480 1", 1, "extra argument '1' (usage: screen W H)"},
      {"screen 64x 480", 1, "bad number '64x' (usage: screen W H)"},
      {"screen -5 480", 1, "bad number '-5' (usage: screen W H)"},
      {"screen +5 480", 1, "bad number '+5' (usage: screen W H)"},
      {"screen 0 480", 1, "out of range '0' (usage: screen W H)"},
      {"screen 640 99999999999999999999", 1, "bad number '99999999999999999999' (usage: screen W H)"},
      {"wav maybe", 1, "bad value 'maybe' (usage: wav present|absent)"},
      {"wav", 1, "missing argument (usage: wav present|absent)"},
      {"exit-windows yes", 1, "bad value 'yes' (usage: exit-windows accept|refuse)"},
      {"answer ok", 1, "bad value 'ok' (usage: answer yes|no)"},
      {"other-copy now", 1, "extra argument 'now' (usage: other-copy)"},
      {"fail-window", 1, "missing argument (usage: fail-window FORMNAME)"},
      {"start\nwav present\n", 2, "'wav' must come before start"},
      {"start\nscreen 800 600\n", 2, "'screen' must come before start"},
      {"start\nother-copy\n", 2, "'other-copy' must come before start"},
      {"start\nexit-windows refuse\n", 2, "'exit-windows' must come before start"},
      {"start\nfail-window frmDoodlix\n", 2, "'fail-window' must come before start"},
      {"key a\nstart\n", 1, "'key' before start"},
      {"wait 10\n", 1, "'wait' before start"},
      {"move 1 1\n", 1, "'move' before start"},
      {"expose\n", 1, "'expose' before start"},
      {"png shot\n", 1, "'png' before start"},
      {"start\n\nstart /c\n", 3, "second start (the first is on line 1)"},
      {"start\nwait\n", 2, "missing argument (usage: wait MS)"},
      {"start\nwait 1.5\n", 2, "bad number '1.5' (usage: wait MS)"},
      {"start\nwait 10 20\n", 2, "extra argument '20' (usage: wait MS)"},
      {"start\nwait 10 # fine\nbogus 1\n", 3, "unknown command 'bogus'"},
      {"start\r\nwait 10\r\nwait x\r\n", 3, "bad number 'x' (usage: wait MS)"},
      {"start\nkey\n", 2, "missing argument (usage: key KEYS)"},
      {"start\nkey a hyper+a\n", 2, "bad key name 'hyper+a'"},
      {"start\nkey ctrl+\n", 2, "bad key name 'ctrl+'"},
      {"start\nkey shift+shift+a\n", 2, "bad key name 'shift+shift+a'"},
      {"start\nkey a+b\n", 2, "bad key name 'a+b'"},
      {"start\nkey F13\n", 2, "bad key name 'F13'"},
      {"start\nkey Enterr\n", 2, "bad key name 'Enterr'"},
      {"start\nmove 640 0\n", 2, "point 640,0 is off the 640 x 480 screen"},
      {"start\nclick 10\n", 2, "missing argument (usage: click X Y)"},
      {"screen 800 600\nstart\nclick 799 599\ndblclick 10 600\n", 4,
       "point 10,600 is off the 800 x 600 screen"},
      {"start\nexpose now\n", 2, "extra argument 'now' (usage: expose)"},
      {"start\npng\n", 2, "missing argument (usage: png NAME)"},
      {"start\npng a/b\n", 2, "bad value 'a/b' (usage: png NAME)"},
      {"start\npng a b\n", 2, "extra argument 'b' (usage: png NAME)"},
  };
  for (const Case& c : cases) {
    try {
      ParseScenario(c.text);
      // Reached only when the parse did not throw. The failure is not fatal, so the remaining
      // texts are still tried.
      ADD_FAILURE() << "expected line " << c.line << ": " << c.reason << "\nfor: " << c.text;
    } catch (const ScenarioError& e) {
      EXPECT_EQ(e.line(), c.line) << "for: " << c.text;
      EXPECT_EQ(e.reason(), c.reason) << "for: " << c.text;
      EXPECT_EQ(std::string(e.what()), "line " + std::to_string(c.line) + ": " + c.reason);
    }
  }
}

TEST(ScenarioTest, ValidFileYieldsItsSteps) {
  const Scenario s = ParseScenario(
      "# a saver run\n"
      "screen 800 600   # a bigger screen\n"
      "wav present\n"
      "exit-windows refuse\n"
      "fail-window frmAboutDoodlix\n"
      "other-copy\n"
      "answer yes\n"
      "\n"
      "\tstart   /c  extra   words  \n"
      "answer no\n"
      "wait 0\n"
      "key ctrl+shift+R\n"
      "move 799 599\n"
      "click 1 2\n"
      "dblclick 3 4\n"
      "expose\n"
      "png shot-1\n");
  // The text is the source line with its comment and outer whitespace removed but inner runs of
  // spaces kept, as the start line shows.
  struct Expect {
    Command command;
    int line;
    std::string text;
  };
  const std::vector<Expect> expected = {
      {Command::kScreen, 2, "screen 800 600"},
      {Command::kWav, 3, "wav present"},
      {Command::kExitWindows, 4, "exit-windows refuse"},
      {Command::kFailWindow, 5, "fail-window frmAboutDoodlix"},
      {Command::kOtherCopy, 6, "other-copy"},
      {Command::kAnswer, 7, "answer yes"},
      {Command::kStart, 9, "start   /c  extra   words"},
      {Command::kAnswer, 10, "answer no"},
      {Command::kWait, 11, "wait 0"},
      {Command::kKey, 12, "key ctrl+shift+R"},
      {Command::kMove, 13, "move 799 599"},
      {Command::kClick, 14, "click 1 2"},
      {Command::kDblClick, 15, "dblclick 3 4"},
      {Command::kExpose, 16, "expose"},
      {Command::kPng, 17, "png shot-1"},
  };
  // A fatal check, because the loop and the fixed indexes below would otherwise read past the end
  // of a shorter list.
  ASSERT_EQ(s.steps.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(s.steps[i].command, expected[i].command) << "step " << i;
    EXPECT_EQ(s.steps[i].line, expected[i].line) << "step " << i;
    EXPECT_EQ(s.steps[i].text, expected[i].text) << "step " << i;
  }
  EXPECT_EQ(s.steps[0].a, 800);
  EXPECT_EQ(s.steps[0].b, 600);
  EXPECT_TRUE(s.steps[1].flag) << "wav present";
  // The flag is set by the refusing word here, whereas for wav and answer it is set by "present"
  // and "yes".
  EXPECT_TRUE(s.steps[2].flag) << "exit-windows refuse";
  EXPECT_EQ(s.steps[3].arg, "frmAboutDoodlix");
  EXPECT_TRUE(s.steps[5].flag) << "answer yes";
  EXPECT_EQ(s.steps[6].arg, "/c  extra   words") << "start keeps the rest of the line verbatim";
  EXPECT_FALSE(s.steps[7].flag) << "answer no";
  EXPECT_EQ(s.steps[8].a, 0);
  EXPECT_EQ(s.steps[9].keys.size(), 3u) << "Ctrl, Shift, then R";
  EXPECT_EQ(s.steps[10].a, 799);
  EXPECT_EQ(s.steps[10].b, 599);
  EXPECT_EQ(s.steps[14].arg, "shot-1");

  const Scenario bare = ParseScenario("start\nwait 1000\n");
  ASSERT_EQ(bare.steps.size(), 2u);
  EXPECT_EQ(bare.steps[0].arg, "") << "start alone gives an empty command line";
  EXPECT_EQ(bare.steps[1].a, 1000);
  // A file without start is accepted as long as it holds no command that needs one.
  EXPECT_TRUE(ParseScenario("").steps.empty());
  EXPECT_TRUE(ParseScenario("# nothing\n\n").steps.empty());
}

TEST(ScenarioTest, KeyNamesTypeTheirEvents) {
  // One key going down; the expected lists hold no events for keys being released.
  struct Ev {
    int code;
    // Bit mask of the modifiers held: 1 for Shift, 2 for Ctrl, 4 for Alt. A modifier's own event
    // already includes its bit.
    int shift;
    // The character typed, or -1 when the key types none.
    int ch;
  };
  struct Case {
    std::string keys;
    std::vector<Ev> events;
  };
  // A capital or shifted symbol brings its own Shift press, so "ctrl+R" gives the same events as
  // "ctrl+shift+R": Ctrl with mask 2, Shift with 2 + 1 = 3, then R with 3. Ctrl turns a letter
  // into its place in the alphabet, 18 for R, and Alt leaves no character. Case matters for single
  // letters but not for named keys or modifiers.
  const std::vector<Case> cases = {
      {"a", {{'A', 0, 'a'}}},
      {"A", {{16, 1, -1}, {'A', 1, 'A'}}},
      {"7", {{'7', 0, '7'}}},
      {"!", {{16, 1, -1}, {'1', 1, '!'}}},
      {".", {{190, 0, '.'}}},
      {"+", {{16, 1, -1}, {187, 1, '+'}}},
      {"Enter", {{13, 0, 13}}},
      {"ENTER", {{13, 0, 13}}},
      {"esc", {{27, 0, 27}}},
      {"Space", {{32, 0, 32}}},
      {"Backspace", {{8, 0, 8}}},
      {"Tab", {{9, 0, 9}}},
      {"Left", {{37, 0, -1}}},
      {"right", {{39, 0, -1}}},
      {"Up", {{38, 0, -1}}},
      {"Down", {{40, 0, -1}}},
      {"F1", {{112, 0, -1}}},
      {"f12", {{123, 0, -1}}},
      {"Shift", {{16, 1, -1}}},
      {"Ctrl", {{17, 2, -1}}},
      {"alt", {{18, 4, -1}}},
      {"ctrl+shift+R", {{17, 2, -1}, {16, 3, -1}, {'R', 3, 18}}},
      {"CTRL+a", {{17, 2, -1}, {'A', 2, 1}}},
      {"ctrl+R", {{17, 2, -1}, {16, 3, -1}, {'R', 3, 18}}},
      {"alt+o", {{18, 4, -1}, {'O', 4, -1}}},
      {"Alt+O", {{18, 4, -1}, {16, 5, -1}, {'O', 5, -1}}},
      {"shift+1", {{16, 1, -1}, {'1', 1, '!'}}},
      {"shift+Tab", {{16, 1, -1}, {9, 1, 9}}},
      {"ctrl+shift", {{17, 2, -1}, {16, 3, -1}}},
      {"ctrl++", {{17, 2, -1}, {16, 3, -1}, {187, 3, -1}}},
      {"a b  Enter", {{'A', 0, 'a'}, {'B', 0, 'b'}, {13, 0, 13}}},
  };
  for (const Case& c : cases) {
    const std::vector<InputEvent> got = KeyEvents(c.keys);
    // Fatal, since the loop indexes the expected events by the count received.
    ASSERT_EQ(got.size(), c.events.size()) << "'" << c.keys << "'";
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, InputEvent::Kind::kKey) << "'" << c.keys << "' event " << i;
      EXPECT_EQ(got[i].key_code, c.events[i].code) << "'" << c.keys << "' event " << i;
      EXPECT_EQ(got[i].shift, c.events[i].shift) << "'" << c.keys << "' event " << i;
      EXPECT_EQ(got[i].char_code, c.events[i].ch) << "'" << c.keys << "' event " << i;
      EXPECT_EQ(got[i].window, -1) << "'" << c.keys << "' goes to the active window";
    }
  }
  // A leading zero, a missing key after the plus, a character outside ASCII and a modifier given
  // twice, even with another between, are all refused.
  for (const std::string bad : {"F0", "F01", "foo", "++", "shift+", "\xC3\xA9", "ctrl+alt+ctrl+a"}) {
    try {
      KeyEvents(bad);
      ADD_FAILURE() << "'" << bad << "' should be a bad key name";
    } catch (const ScenarioError& e) {
      EXPECT_EQ(e.reason(), "bad key name '" + bad + "'");
      EXPECT_EQ(e.line(), 0);
    }
  }
}

}  // namespace
}  // namespace ui::sim
