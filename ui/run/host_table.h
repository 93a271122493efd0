// Hosts from a table, as SDL picks its video driver: each host folder states one row (its name,
// whether it can run here, how to make it), and an app lists the rows it may run on. Opening,
// closing and a lost connection are the host's own (ui::Host). A new host is its folder and one row.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ui {

class Host;
struct ProgramInfo;

// What the command line asks of whichever host runs the program.
struct HostRequest {
  bool hack = false;                    // draw into a window handed over (or the root window)
  std::optional<std::uint32_t> window;  // that window; none with hack: the root window
};

// Looks up an environment variable (std::getenv, or a test's table): null when it is not set.
using Environment = std::function<const char*(const char*)>;

struct HostBootstrap {
  // The host's name, as the command line chooses it (--x11 chooses "x11").
  const char* name = "";
  // Whether it can run here, from the environment and the request.
  bool (*available)(const HostRequest& request, const Environment& environment) = nullptr;
  // Makes it, not yet opened.
  std::unique_ptr<Host> (*create)(const ProgramInfo& program, const HostRequest& request) = nullptr;
  // What goes before the reason of a failed Open in the app's message ("cannot open the Wayland
  // display: "), for a host whose reasons do not say it themselves.
  const char* open_failure = "";
  // Where it would run here, for a hint naming it ("the X server at DISPLAY=:0").
  std::string (*place)(const Environment& environment) = nullptr;
};

// The row called `name` (null when none is); with no name, the first row available here, else the
// last row, whose Open then says what is missing.
const HostBootstrap* PickHost(std::span<const HostBootstrap* const> table, std::string_view name,
                              const HostRequest& request, const Environment& environment);

// Whether the variable is set to something.
bool IsSet(const Environment& environment, const char* variable);

}  // namespace ui
