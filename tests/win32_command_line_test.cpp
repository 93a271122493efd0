// Checks the Windows host's reading of the command lines Windows starts a saver with: a table of
// argument strings against whether the program runs and the command line it gets, and a table of
// whole command lines against the arguments left once the program's own name is taken off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/win32/win32_command_line.h"

namespace ui::win32 {
namespace {

TEST(Win32CommandLineTest, SaverSwitchesMapToWhatTheProgramExpects) {
  struct Case {
    std::string args;
    bool run;
    std::string program_line;
  };
  const std::vector<Case> cases = {
      // Configure: "/c:" and the settings window's handle becomes the program's "/c".
      {"/c:123", true, "/c"},
      {"/C:4294967295", true, "/c"},
      {"  /c:7\t", true, "/c"},
      {"/c:", true, "/c:"},          // no number: not the configure form, passed on as it is
      {"/c:12x", true, "/c:12x"},
      {"/c:-1", true, "/c:-1"},
      {"/c 123", true, "/c 123"},
      {"/c", true, "/c"},            // already the program's own switch
      {"/cx:1", true, "/cx:1"},
      // Preview: "/p" and a window handle ends at once.
      {"/p 123", false, ""},
      {"/P 8", false, ""},
      {"/p\t\t99 ", false, ""},
      {"/p", true, "/p"},            // no number: passed on
      {"/p 12 34", true, "/p 12 34"},
      {"/p x", true, "/p x"},
      {"/p:123", true, "/p:123"},
      {"/px 1", true, "/px 1"},
      // Everything else goes on unchanged, blanks included.
      {"/s", true, "/s"},
      {"/S", true, "/S"},
      {"", true, ""},
      {"  /s  ", true, "  /s  "},
      {"-c:1", true, "-c:1"},
      {"/a 55", true, "/a 55"},
  };
  for (const Case& c : cases) {
    const SaverCommand got = MapSaverCommandLine(c.args);
    EXPECT_EQ(got.run, c.run) << "for '" << c.args << "': expected run=" << c.run;
    if (c.run) {
      EXPECT_EQ(got.program_command_line, c.program_line)
          << "for '" << c.args << "': expected the program to get '" << c.program_line << "'";
    }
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
}  // namespace ui::win32
