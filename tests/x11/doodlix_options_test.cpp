// The doodlix command line: which words are options, which are the program's, how the hack
// options and XSCREENSAVER_WINDOW pick the window, and the one-line errors. A table of rows.
#include <gtest/gtest.h>

#include "apps/doodlix/options.h"

namespace doodlix::desktop {
namespace {

// One command line with the result expected of it. How much of a row is compared depends on
// action: the last three fields count for kRun alone, so the help, version and error rows just
// fill them with empty values.
struct Row {
  const char* name;
  std::vector<std::string> args;
  // A pointer rather than a string, so that an unset variable (null) and an empty one ("") can be
  // separate rows; both are expected to give no window and no hack mode.
  const char* env;  // XSCREENSAVER_WINDOW, or null
  Action action;
  std::string command_line;
  // Not the same as having a window: "--root" with no variable set expects true here and nullopt
  // below, which stands for the root window.
  bool hack;
  // Hex and decimal spell the same kind of number: 0x400001 is 4194305 and 0x1e00003 is 31457283.
  // The row with 0x100000000 is one past the largest 32-bit value and must be refused, not wrapped
  // to 0.
  std::optional<std::uint32_t> window;
};

TEST(X11Options, Table) {
  const Row rows[] = {
      {"nothing: the saver", {}, nullptr, Action::kRun, "", false, std::nullopt},
      {"/c stays the program's", {"/c"}, nullptr, Action::kRun, "/c", false, std::nullopt},
      {"words joined with one blank",
       {"/c", "x", "-c"},
       nullptr,
       Action::kRun,
       "/c x -c",
       false,
       std::nullopt},
      {"single dash is a word", {"-root"}, nullptr, Action::kRun, "-root", false, std::nullopt},
      {"--help", {"--help"}, nullptr, Action::kHelp, "", false, std::nullopt},
      {"--help wins over words", {"/c", "--help"}, nullptr, Action::kHelp, "", false, std::nullopt},
      {"--version", {"--version"}, nullptr, Action::kVersion, "", false, std::nullopt},
      {"--root alone: the root window", {"--root"}, nullptr, Action::kRun, "", true, std::nullopt},
      {"--root takes the daemon's window", {"--root"}, "0x400001", Action::kRun, "", true, 0x400001},
      {"the variable alone is hack mode", {}, "4194305", Action::kRun, "", true, 4194305},
      {"--window-id in hex", {"--window-id", "0x1e00003"}, nullptr, Action::kRun, "", true, 0x1e00003},
      {"--window-id=decimal", {"--window-id=31457283"}, nullptr, Action::kRun, "", true, 31457283},
      {"--window-id wins over the variable", {"--window-id", "7"}, "0x9", Action::kRun, "", true, 7},
      {"unknown option", {"--bogus"}, nullptr, Action::kUsageError, "", false, std::nullopt},
      {"unknown option with a value", {"--size=3"}, nullptr, Action::kUsageError, "", false, std::nullopt},
      {"--window-id without a value", {"--window-id"}, nullptr, Action::kUsageError, "", false, std::nullopt},
      {"--window-id not a number",
       {"--window-id", "abc"},
       nullptr,
       Action::kUsageError,
       "",
       false,
       std::nullopt},
      {"--window-id 0", {"--window-id", "0"}, nullptr, Action::kUsageError, "", false, std::nullopt},
      {"--window-id negative", {"--window-id", "-5"}, nullptr, Action::kUsageError, "", false, std::nullopt},
      {"--window-id too large",
       {"--window-id", "0x100000000"},
       nullptr,
       Action::kUsageError,
       "",
       false,
       std::nullopt},
      {"a broken variable", {}, "junk", Action::kUsageError, "", false, std::nullopt},
      {"an empty variable is none", {}, "", Action::kRun, "", false, std::nullopt},
  };
  for (const Row& row : rows) {
    const Options o = ParseOptions(row.args, row.env);
    // The casts let a mismatch print as two plain numbers; the row's name tells which case failed.
    EXPECT_EQ(static_cast<int>(o.action), static_cast<int>(row.action)) << row.name;
    // A refused command line promises nothing but its message, so the other results are left
    // unchecked.
    if (row.action == Action::kUsageError) {
      EXPECT_FALSE(o.error.empty()) << row.name;
      EXPECT_EQ(o.error.find('\n'), std::string::npos) << row.name << ": one line, got " << o.error;
      continue;
    }
    // Help and version end here, since their rows state nothing about the window or the program's
    // words.
    if (row.action != Action::kRun) continue;
    EXPECT_EQ(o.command_line, row.command_line) << row.name;
    EXPECT_EQ(o.hack, row.hack) << row.name;
    EXPECT_EQ(o.window, row.window) << row.name;
  }
}

TEST(X11Options, UnknownOptionIsNamedWithoutItsValue) {
  const Options o = ParseOptions({"--size=3"}, nullptr);
  EXPECT_NE(o.error.find("--size"), std::string::npos) << o.error;
  // The value must stay out of the message for an unknown option, unlike the known options of the
  // next test, whose message repeats the whole argument.
  EXPECT_EQ(o.error.find("=3"), std::string::npos) << o.error;
}

// Our options that take no value, given one, are refused naming what was typed: "--version" alone
// would not tell the user that "=1" is what is wrong.
TEST(X11Options, OurOptionWithAValueIsRefusedAsTyped) {
  for (const char* typed : {"--version=1", "--help=all", "--root=0x1", "--x11=yes", "--wayland="}) {
    const Options o = ParseOptions({typed}, nullptr);
    EXPECT_EQ(static_cast<int>(o.action), static_cast<int>(Action::kUsageError)) << typed;
    // The part before the first '=': "--wayland=" gives "--wayland", so even an empty value is
    // expected to be refused, as "option --wayland takes no value: '--wayland='".
    const std::string name = std::string(typed).substr(0, std::string(typed).find('='));
    EXPECT_EQ(o.error, "option " + name + " takes no value: '" + typed + "'") << typed;
  }
}

TEST(X11Options, UsageNamesModesKeysHackOptionsAndEnvironment) {
  const std::string usage = UsageText();
  // Plain substrings, so the usage text may be reordered or laid out anew, but rewording one of
  // these phrases fails the test. "/c" is also found inside "(not in the /c window)".
  for (const char* part : {"/c", "Ctrl+Shift+R", "Ctrl+Shift+W", "--root", "--window-id", "--version",
                           "DISPLAY", "XSCREENSAVER_WINDOW", "DOODLIX_TRACE", "DOODLIX_RECORD", "Alt+O",
                           "the OK button", "double click", "(not in the /c window)", "Exit Windows?"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << "usage lacks " << part;
  }
}

}  // namespace
}  // namespace doodlix::desktop
