// The Wayland host's row: its name, where it can run, how it is made.
#include "ui/hosts/wayland/wayland_bootstrap.h"

#include "ui/hosts/wayland/wayland_host.h"

namespace ui::wayland {
namespace {

bool Available(const HostRequest& request, const Environment& environment) {
  return !request.hack && IsSet(environment, "WAYLAND_DISPLAY");
}

std::unique_ptr<Host> Create(const ProgramInfo& program, const HostRequest&) {
  return std::make_unique<WaylandHost>(program);
}

}  // namespace

const HostBootstrap kBootstrap{.name = "wayland", .available = Available, .create = Create,
                               .open_failure = "cannot open the Wayland display: "};

}  // namespace ui::wayland
