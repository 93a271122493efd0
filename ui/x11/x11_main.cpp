// The doodlix program: the screen saver on an X desktop, or a hack in a window XScreenSaver
// hands it. Reads the command line, opens the display, runs the program on the X11 host until it
// ends, and gives the desktop back as it found it, however it ends.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "ui/run_program.h"
#include "ui/x11/x11_host.h"
#include "ui/x11/x11_options.h"

namespace {

constexpr const char* kVersionLine = "doodlix 1.34";

int Run(const ui::x11::Options& options) {
  ui::x11::HostMode mode;
  mode.hack = options.hack;
  mode.target = options.window.value_or(XCB_NONE);
  ui::x11::X11Host host(mode);
  std::string error;
  if (!host.Open(error)) {
    host.Close();
    std::fprintf(stderr, "doodlix: %s\n", error.c_str());
    return 1;
  }
  try {
    // A hack is always the saver: the daemon shows no about window and passes no "/c".
    if (!ui::RunProgram(host, options.hack ? std::string() : options.command_line, error)) {
      host.Close();
      std::fprintf(stderr, "doodlix: %s\n", error.c_str());
      return 1;
    }
  } catch (const std::bad_alloc&) {
    host.Close();
    std::fprintf(stderr, "doodlix: out of memory\n");
    return 1;
  } catch (const std::exception& e) {
    host.Close();
    std::fprintf(stderr, "doodlix: %s\n", e.what());
    return 1;
  }
  // However the program ended (its own end, a stop signal, its last window closed, the handed
  // window gone), the windows go, the grabs are let go and the cursor is shown again.
  const bool server_gone = host.ConnectionLost();
  host.Close();
  if (server_gone) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "doodlix: the X server at DISPLAY=%s went away\n", display != nullptr ? display : "");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ui::x11::Options options = ui::x11::ParseOptions(args, std::getenv("XSCREENSAVER_WINDOW"));
    switch (options.action) {
      case ui::x11::Action::kHelp:
        std::fputs(ui::x11::UsageText().c_str(), stdout);
        return 0;
      case ui::x11::Action::kVersion:
        std::puts(kVersionLine);
        return 0;
      case ui::x11::Action::kUsageError:
        std::fprintf(stderr, "doodlix: %s\n", options.error.c_str());
        return 2;
      case ui::x11::Action::kRun:
        break;
    }
    return Run(options);
  } catch (const std::bad_alloc&) {
    std::fputs("doodlix: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "doodlix: %s\n", e.what());
  }
  return 1;
}
