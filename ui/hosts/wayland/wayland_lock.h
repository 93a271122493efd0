// Where the compositor's socket is and where the single-copy lock of that compositor lives. Pure,
// tested as tables.
#pragma once

#include <string>

namespace ui::wayland {

// The socket WAYLAND_DISPLAY names, found as libwayland finds it: an absolute name as it is, any
// other in runtime_dir (XDG_RUNTIME_DIR). Empty, with one sentence saying why in `error`, when it
// names none: no name, a relative name without an absolute runtime folder, or a path longer than
// a socket's may be.
std::string SocketPathFor(const char* runtime_dir, const char* display, std::string& error);

// The lock file of the compositor whose socket is at socket_real_path (links and dots resolved,
// so that every spelling of one socket gives one file): beside the socket as
// "<program>-<socket's name>.lock" when that folder is the user's alone (dir_private); else in
// runtime_dir, named after the whole path with every '/' made '_'. Empty when neither is private
// to the user.
std::string LockPathFor(const std::string& socket_real_path, bool dir_private, const char* runtime_dir,
                        const std::string& program);

}  // namespace ui::wayland
