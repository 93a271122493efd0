// Checks the Windows host's reading of the command lines Windows starts a saver with: a table of
// argument strings against the mode and the window they name, and a table of whole command lines
// against the arguments left once the program's own name is taken off.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "apps/doodlix-scr/scr_command_line.h"

namespace doodlix::scr {
namespace {

const char* NameOf(SaverMode mode) {
  switch (mode) {
    case SaverMode::kSaver: return "saver";
    case SaverMode::kConfigure: return "configure";
    case SaverMode::kPreview: return "preview";
    case SaverMode::kEndAtOnce: return "end at once";
  }
  return "?";
}

// Every row of the Windows conventions: the mode, the window it names, and the program's own
// command line for that mode.
TEST(Win32CommandLineTest, SaverSwitchesGiveTheirModes) {
  struct Case {
    std::string args;
    SaverMode mode;
    std::uint64_t window;
  };
  const std::vector<Case> cases = {
      // The saver: "/s" or "-s" in any case.
      {"/s", SaverMode::kSaver, 0},
      {"/S", SaverMode::kSaver, 0},
      {"-s", SaverMode::kSaver, 0},
      {"  -S\t", SaverMode::kSaver, 0},
      {"\"/s\"", SaverMode::kSaver, 0},
      // Configure, owned by the window when one is well formed.
      {"/c", SaverMode::kConfigure, 0},
      {"/C", SaverMode::kConfigure, 0},
      {"-c", SaverMode::kConfigure, 0},
      {"/c:123", SaverMode::kConfigure, 123},
      {"/C:4294967295", SaverMode::kConfigure, 4294967295u},
      {"/c 123", SaverMode::kConfigure, 123},
      {"/c\t 77 ", SaverMode::kConfigure, 77},
      {"-c:5", SaverMode::kConfigure, 5},
      {"-C 9", SaverMode::kConfigure, 9},
      {"\"/c:123\"", SaverMode::kConfigure, 123},
      {"\"/c\" \"42\"", SaverMode::kConfigure, 42},
      {"/c:", SaverMode::kConfigure, 0},
      {"/c:0", SaverMode::kConfigure, 0},
      {"/c:12x", SaverMode::kConfigure, 0},
      {"/c:-1", SaverMode::kConfigure, 0},
      {"/c:99999999999999999999", SaverMode::kConfigure, 0},  // beyond 64 bits
      {"/cx:1", SaverMode::kConfigure, 0},
      {"/c1", SaverMode::kConfigure, 0},  // the handle needs a colon or blanks before it
      // No argument: configure, alone.
      {"", SaverMode::kConfigure, 0},
      {"   \t", SaverMode::kConfigure, 0},
      {"\"\"", SaverMode::kConfigure, 0},
      // The preview in a window.
      {"/p 123", SaverMode::kPreview, 123},
      {"/P 8", SaverMode::kPreview, 8},
      {"/p:123", SaverMode::kPreview, 123},
      {"/p\t\t99 ", SaverMode::kPreview, 99},
      {"-p 123", SaverMode::kPreview, 123},
      {"\"/p\" 65540", SaverMode::kPreview, 65540},
      // A preview without a usable window ends at once.
      {"/p", SaverMode::kEndAtOnce, 0},
      {"/p ", SaverMode::kEndAtOnce, 0},
      {"/p 0", SaverMode::kEndAtOnce, 0},
      {"/p:", SaverMode::kEndAtOnce, 0},
      {"/p abc", SaverMode::kEndAtOnce, 0},
      {"/p 12 34", SaverMode::kEndAtOnce, 0},
      {"/p12", SaverMode::kEndAtOnce, 0},
      {"/px 1", SaverMode::kEndAtOnce, 0},
      // The password-change request of older Windows, with or without the dialog's handle: nothing
      // to change, so nothing shows (the saver must not start over the dialog that asked).
      {"/a", SaverMode::kEndAtOnce, 0},
      {"/A 55", SaverMode::kEndAtOnce, 0},
      {"-a:55", SaverMode::kEndAtOnce, 0},
      {"\"/a\" 55", SaverMode::kEndAtOnce, 0},
      // Anything else: the saver.
      {"/b 55", SaverMode::kSaver, 0},
      {"hello", SaverMode::kSaver, 0},
      {"c:1", SaverMode::kSaver, 0},
      {"/", SaverMode::kSaver, 0},
      {"x/c", SaverMode::kSaver, 0},
  };
  for (const Case& c : cases) {
    const SaverCommand got = ParseSaverCommandLine(c.args);
    EXPECT_EQ(got.mode, c.mode) << "for '" << c.args << "': expected " << NameOf(c.mode) << ", got "
                                << NameOf(got.mode);
    EXPECT_EQ(got.window, c.window) << "for '" << c.args << "': expected window " << c.window;
  }
}

TEST(Win32CommandLineTest, ArgumentsFollowTheProgramName) {
  struct Case {
    std::string line;
    std::string args;
  };
  const std::vector<Case> cases = {
      {"DOODLIX.SCR /s", "/s"},
      {"C:\\WINDOWS\\DOODLIX.SCR   /c:123", "/c:123"},
      {"\"C:\\Program Files\\DOODLIX.SCR\" /p 42", "/p 42"},
      {"\"C:\\a b\\DOODLIX.SCR\"/s", "/s"},         // nothing between the quote and the switch
      {"\"C:\\a b\"c.scr /s", "c.scr /s"},          // a quoted name ends at its quote
      {"DOODLIX.SCR", ""},
      {"\"C:\\no end quote /s", ""},
      {"DOODLIX.SCR\t/S  ", "/S  "},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArgumentsOf(c.line), c.args) << "for the command line '" << c.line << "'";
  }
}

}  // namespace
}  // namespace doodlix::scr
