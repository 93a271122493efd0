// The X11 host's row: its name, where it can run, how it is made.
#include "ui/hosts/x11/x11_bootstrap.h"

#include "ui/hosts/x11/x11_host.h"

namespace ui::x11 {
namespace {

bool Available(const HostRequest&, const Environment& environment) { return IsSet(environment, "DISPLAY"); }

std::unique_ptr<Host> Create(const ProgramInfo& program, const HostRequest& request) {
  HostMode mode;
  mode.hack = request.hack;
  mode.target = request.window.value_or(XCB_NONE);
  return std::make_unique<X11Host>(program, mode);
}

std::string Place(const Environment& environment) {
  const char* display = environment("DISPLAY");
  return std::string("the X server at DISPLAY=") + (display != nullptr ? display : "");
}

}  // namespace

const HostBootstrap kBootstrap{.name = "x11", .available = Available, .create = Create, .place = Place};

}  // namespace ui::x11
