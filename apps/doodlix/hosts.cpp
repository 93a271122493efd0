// doodlix's table of hosts, in the order they are tried.
#include "apps/doodlix/hosts.h"

#include <stdexcept>

#include "ui/hosts/wayland/wayland_bootstrap.h"
#include "ui/hosts/x11/x11_bootstrap.h"

namespace doodlix::desktop {
namespace {

// Rows are kept by address, and OtherHostHint tells the failed one by comparing pointers, so a row
// handed back to it must come from this table and not be a copy.
const ui::HostBootstrap* const kHosts[] = {&ui::wayland::kBootstrap, &ui::x11::kBootstrap};

}  // namespace

ui::HostRequest RequestOf(const Options& options) { return {.hack = options.hack, .window = options.window}; }

const ui::HostBootstrap& PickHost(const Options& options, const ui::Environment& environment) {
  const ui::HostBootstrap* row = ui::PickHost(kHosts, options.host, RequestOf(options), environment);
  // The command line names only hosts of the table.
  if (row == nullptr) throw std::logic_error("no host named '" + options.host + "'");
  return *row;
}

std::string OtherHostHint(const Options& options, const ui::HostBootstrap& failed, const ui::Host& host,
                          const ui::Environment& environment) {
  // A host named on the command line gets no hint, even when nothing answers there.
  if (!options.host.empty() || !host.NothingAnswers()) return {};
  for (const ui::HostBootstrap* row : kHosts) {
    // The null test on place has to come before the call below; a row without it cannot say where
    // it would run.
    if (row == &failed || row->place == nullptr || !row->available(RequestOf(options), environment)) continue;
    return "; to use " + row->place(environment) + ", run doodlix --" + row->name;
  }
  return {};
}

}  // namespace doodlix::desktop
