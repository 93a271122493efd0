// doodlix's table of hosts, in the order they are tried.
#include "apps/doodlix/hosts.h"

#include <stdexcept>

#include "ui/hosts/wayland/wayland_bootstrap.h"
#include "ui/hosts/x11/x11_bootstrap.h"

namespace doodlix::desktop {
namespace {

const ui::HostBootstrap* const kHosts[] = {&ui::wayland::kBootstrap, &ui::x11::kBootstrap};

}  // namespace

ui::HostRequest RequestOf(const Options& options) { return {.hack = options.hack, .window = options.window}; }

const ui::HostBootstrap& PickHost(const Options& options, const ui::Environment& environment) {
  const ui::HostBootstrap* row = ui::PickHost(kHosts, options.host, RequestOf(options), environment);
  // The command line names only hosts of the table.
  if (row == nullptr) throw std::logic_error("no host named '" + options.host + "'");
  return *row;
}

}  // namespace doodlix::desktop
