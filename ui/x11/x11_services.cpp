// The desktop's services that the program asks for: the bell, sounds, and the message box.
#include "ui/x11/x11_host.h"

namespace ui::x11 {

// The X server's bell, which the desktop turns into its alert sound or a flash as the user set
// it up; a program on the screen usually has no terminal to ring.
void X11Host::Beep() {
  if (conn_ == nullptr) return;
  xcb_bell(conn_, 0);
  xcb_flush(conn_);
}

bool X11Host::PlaySound(const std::string& file, int flags) {
  (void)flags;  // always without waiting; a missing file plays no default sound either
  if (!open_) return false;
  return sound_.Play(file);
}

// The layer draws its message boxes itself on the interface that replaces this hook; until then
// this host answers every box with the answer that changes nothing (No, or the only button).
int X11Host::MessageBox(const std::string& text, const std::string& title, int style) {
  (void)text, (void)title;
  constexpr int kYesNo = 4;
  return (style & 0x7) == kYesNo ? 7 : 1;
}

}  // namespace ui::x11
