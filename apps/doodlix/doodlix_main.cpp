// The doodlix program: the screen saver on a Wayland or X desktop, or a hack in a window
// XScreenSaver hands it. Reads the command line, opens the display, runs the program on the
// Wayland or X11 host until it ends, and gives the desktop back as it found it, however it ends.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "apps/doodlix/options.h"
#include "doodlix_version.h"
#include "ui/layer/program_info.h"
#include "ui/run/run_program.h"
#include "ui/hosts/wayland/wayland_host.h"
#include "ui/hosts/x11/x11_host.h"

namespace {

constexpr const char* kVersionLine = "doodlix " DOODLIX_VERSION;

// What the hosts need to know of this program.
ui::ProgramInfo Program() {
  return {.name = "doodlix", .window_class = "Doodlix", .single_copy_key = "DOODLIX",
          .version = DOODLIX_VERSION, .trace_env = "DOODLIX_TRACE",
          .record_env = "DOODLIX_RECORD", .cursor_log_env = ""};
}

// Runs the program on the opened host; Close gives the desktop back however it ends.
template <typename H>
int RunOn(H& host, const doodlix::desktop::Options& options) {
  std::string error;
  try {
    // A hack is always the saver: the daemon shows no about window and passes no "/c".
    if (!ui::RunProgram(host, Program(), options.hack ? std::string() : options.command_line, error)) {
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
  bool server_gone = false;
  if constexpr (requires { host.ConnectionLost(); }) server_gone = host.ConnectionLost();
  host.Close();
  if (server_gone) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "doodlix: the X server at DISPLAY=%s went away\n", display != nullptr ? display : "");
    return 1;
  }
  return 0;
}

int Run(const doodlix::desktop::Options& options) {
  std::string error;
  if (doodlix::desktop::UseWayland(options, std::getenv("WAYLAND_DISPLAY"))) {
    ui::wayland::WaylandHost host(Program());
    if (!host.Open(error)) {
      host.Close();
      std::fprintf(stderr, "doodlix: cannot open the Wayland display: %s\n", error.c_str());
      return 1;
    }
    return RunOn(host, options);
  }
  ui::x11::HostMode mode;
  mode.hack = options.hack;
  mode.target = options.window.value_or(XCB_NONE);
  ui::x11::X11Host host(Program(), mode);
  if (!host.Open(error)) {
    host.Close();
    std::fprintf(stderr, "doodlix: %s\n", error.c_str());  // the host says what failed
    return 1;
  }
  return RunOn(host, options);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const doodlix::desktop::Options options =
        doodlix::desktop::ParseOptions(args, std::getenv("XSCREENSAVER_WINDOW"));
    switch (options.action) {
      case doodlix::desktop::Action::kHelp:
        std::fputs(doodlix::desktop::UsageText().c_str(), stdout);
        return 0;
      case doodlix::desktop::Action::kVersion:
        std::puts(kVersionLine);
        return 0;
      case doodlix::desktop::Action::kUsageError:
        std::fprintf(stderr, "doodlix: %s\n", options.error.c_str());
        return 2;
      case doodlix::desktop::Action::kRun:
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
