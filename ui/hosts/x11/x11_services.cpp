// The desktop's services that the program asks for and that are the X11 host's own: the bell and
// the message box (sounds, the session and the glyphs: ui/kit/desktop/desktop_host.h).
#include "ui/hosts/x11/x11_host.h"

namespace ui::x11 {

// The X server's bell, which the desktop turns into its alert sound or a flash as the user set
// it up; a program on the screen usually has no terminal to ring.
void X11Host::RingBell() {
  if (conn_ == nullptr) return;
  xcb_bell(conn_, 0);
  xcb_flush(conn_);
}

// The desktop has no message box of its own that would be modal within this program, keep to its
// grabs and end with it: the layer draws its own.
std::optional<MessageAnswer> X11Host::ShowSystemMessageBox(const MessageBoxRequest& request) {
  (void)request;
  return std::nullopt;
}

}  // namespace ui::x11
