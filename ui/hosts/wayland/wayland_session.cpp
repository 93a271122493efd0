// Ending the session: the same D-Bus requests as on X11 (logind, then GNOME's session manager),
// which know no display server.
#include "ui/kit/desktop/desktop_session.h"
#include "ui/hosts/wayland/wayland_host.h"

namespace ui::wayland {

bool WaylandHost::EndSession() { return desktop::EndDesktopSession(program_.name); }

}  // namespace ui::wayland
