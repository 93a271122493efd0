// The doodlix program: the screen saver on a Wayland or X desktop, or a hack in a window
// XScreenSaver hands it. Reads the command line, picks a host from the table (apps/doodlix/hosts.h),
// opens it, runs the program on it until it ends, and gives the desktop back as it found it,
// however it ends.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "apps/doodlix/hosts.h"
#include "apps/doodlix/options.h"
#include "doodlix_version.h"
#include "ui/layer/host.h"
#include "ui/layer/program_info.h"
#include "ui/run/run_program.h"

namespace {

constexpr const char* kVersionLine = "doodlix " DOODLIX_VERSION;

// What the hosts need to know of this program.
ui::ProgramInfo Program() {
  return {.name = "doodlix", .window_class = "Doodlix", .single_copy_key = "DOODLIX",
          .trace_env = "DOODLIX_TRACE",
          .record_env = "DOODLIX_RECORD", .cursor_log_env = ""};
}

// Runs the program on the host the options and the environment pick; Close gives the desktop back
// however it ends.
int Run(const doodlix::desktop::Options& options) {
  const ui::HostBootstrap& row = doodlix::desktop::PickHost(options, std::getenv);
  const std::unique_ptr<ui::Host> host = row.create(Program(), doodlix::desktop::RequestOf(options));
  std::string error;
  if (!host->Open(error)) {
    host->Close();
    std::fprintf(stderr, "doodlix: %s%s%s\n", row.open_failure, error.c_str(),
                 doodlix::desktop::OtherHostHint(options, row, *host, std::getenv).c_str());
    return 1;
  }
  try {
    // A hack is always the saver: the daemon shows no about window and passes no "/c".
    if (!ui::RunProgram(*host, Program(), options.hack ? std::string() : options.command_line, error)) {
      host->Close();
      std::fprintf(stderr, "doodlix: %s\n", error.c_str());
      return 1;
    }
  } catch (const std::bad_alloc&) {
    host->Close();
    std::fprintf(stderr, "doodlix: out of memory\n");
    return 1;
  } catch (const std::exception& e) {
    host->Close();
    std::fprintf(stderr, "doodlix: %s\n", e.what());
    return 1;
  }
  // However the program ended (its own end, a stop signal, its last window closed, the handed
  // window gone), the windows go, the grabs are let go and the cursor is shown again.
  const std::string lost = host->LostConnection();
  host->Close();
  if (!lost.empty()) {
    std::fprintf(stderr, "doodlix: %s\n", lost.c_str());
    return 1;
  }
  return 0;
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
