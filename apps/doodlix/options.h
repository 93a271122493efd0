// The doodlix command line as a Linux program reads it: the options that start with "--"
// (--help, --version, and the hack options XScreenSaver and the desktops built like it pass),
// the XSCREENSAVER_WINDOW variable, and everything else joined into the program's own command
// line ("/c" and the rest). Pure, so that every row of it is tested without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace doodlix::desktop {

enum class Action { kRun, kHelp, kVersion, kUsageError };

struct Options {
  Action action = Action::kRun;
  std::string error;                    // kUsageError: the one line to print
  std::string command_line;             // the program's own arguments, joined with single blanks
  bool hack = false;                    // draw into a window handed over (or the root window)
  std::optional<std::uint32_t> window;  // that window; none with hack: the root window
  std::string host;                     // the host --x11 or --wayland names; empty: the environment's
};

// argv without the program's name; xscreensaver_window: the variable's value, or null.
Options ParseOptions(const std::vector<std::string>& args, const char* xscreensaver_window);

// The text of --help.
std::string UsageText();

}  // namespace doodlix::desktop
