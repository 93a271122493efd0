// The hosts doodlix runs on, one row each (ui/run/host_table.h), and the one the command line and
// the environment pick.
#pragma once

#include "apps/doodlix/options.h"
#include "ui/run/host_table.h"

namespace doodlix::desktop {

// What the options ask of the host.
ui::HostRequest RequestOf(const Options& options);

// The host named by --x11 or --wayland; else Wayland where WAYLAND_DISPLAY names a compositor and
// hack mode (which XScreenSaver, an X11 program, starts) does not say otherwise; else X11, whose
// Open says what is missing when DISPLAY is not set either.
const ui::HostBootstrap& PickHost(const Options& options, const ui::Environment& environment);

}  // namespace doodlix::desktop
