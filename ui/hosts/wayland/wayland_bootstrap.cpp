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

std::string Place(const Environment& environment) {
  const char* display = environment("WAYLAND_DISPLAY");
  return std::string("the Wayland compositor at WAYLAND_DISPLAY=") + (display != nullptr ? display : "");
}

}  // namespace

const HostBootstrap kBootstrap{.name = "wayland", .available = Available, .create = Create,
                               .open_failure = "cannot open the Wayland display: ", .place = Place};

}  // namespace ui::wayland
