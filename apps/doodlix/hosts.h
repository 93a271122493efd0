// The hosts doodlix runs on, one row each (ui/run/host_table.h), and the one the command line and
// the environment pick.
#pragma once

#include "apps/doodlix/options.h"
#include <string>

#include "ui/layer/host.h"
#include "ui/run/host_table.h"

namespace doodlix::desktop {

// What the options ask of the host.
ui::HostRequest RequestOf(const Options& options);

// The host named by --x11 or --wayland; else Wayland where WAYLAND_DISPLAY names a compositor and
// hack mode (which XScreenSaver, an X11 program, starts) does not say otherwise; else X11, whose
// Open says what is missing when DISPLAY is not set either.
const ui::HostBootstrap& PickHost(const Options& options, const ui::Environment& environment);

// After `failed`, picked by the environment alone, found nothing answering where it points (a
// stale WAYLAND_DISPLAY, say): "; to use <where another row would run>, run doodlix --<its name>"
// for the next row that can run here, since which display is the desktop cannot be told from
// here. Empty when the command line named the host, or the failure was another.
std::string OtherHostHint(const Options& options, const ui::HostBootstrap& failed, const ui::Host& host,
                          const ui::Environment& environment);

}  // namespace doodlix::desktop
