// The Wayland host's row of an app's table of hosts (ui/run/host_table.h).
#pragma once

#include "ui/run/host_table.h"

namespace ui::wayland {

// "wayland": can run where WAYLAND_DISPLAY names a compositor, but not as a hack, which an X11
// program (XScreenSaver) starts in a window of its own.
extern const HostBootstrap kBootstrap;

}  // namespace ui::wayland
