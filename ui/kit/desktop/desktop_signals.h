// The stop signals (SIGINT, SIGTERM, SIGHUP) as a descriptor the desktop hosts' loops poll beside
// the display connection: no handler runs in signal context and no thread waits for them.
#pragma once

#include <string>

namespace ui::desktop {

// Blocks the stop signals (before any thread starts, so that none takes one instead) and returns a
// signalfd that reads them; -1 with the reason in error when it cannot.
int WatchStopSignals(std::string& error);

// True when a stop signal has come on fd since the last call.
bool DrainStopSignals(int fd);

}  // namespace ui::desktop
