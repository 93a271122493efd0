// Ending the desktop session, for the desktop hosts (X11 and Wayland), which both sit in a logind
// session: asked over D-Bus of the session services themselves, never through a shell or a helper.
#pragma once

#include <string>

namespace ui::desktop {

// Asks logind to end this session, then GNOME's session manager; false when neither answers or
// both refuse (or libdbus cannot be loaded).
bool EndDesktopSession(const std::string& program_name);

}  // namespace ui::desktop
