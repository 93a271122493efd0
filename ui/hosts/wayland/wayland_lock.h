// Where the single-copy lock of a Wayland display lives. Pure, tested as a table.
#pragma once

#include <string>

namespace ui::wayland {

// The lock file in runtime_dir for the display WAYLAND_DISPLAY names ("wayland-1", or a socket's
// path): the program's name, '-', and the display's name with every '/' made '_'. Empty when
// there is no runtime folder (XDG_RUNTIME_DIR unset or relative), since no other place is private
// to the user.
std::string LockPathFor(const char* runtime_dir, const char* display, const std::string& program);

}  // namespace ui::wayland
