// The X11 host's row of an app's table of hosts (ui/run/host_table.h).
#pragma once

#include "ui/run/host_table.h"

namespace ui::x11 {

// "x11": can run where DISPLAY is set.
extern const HostBootstrap kBootstrap;

}  // namespace ui::x11
