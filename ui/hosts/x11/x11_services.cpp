// The desktop's services that the program asks for: the bell, sounds, the message box and the
// glyphs.
#include "ui/hosts/x11/x11_host.h"

#include "ui/kit/desktop/desktop_session.h"
#include "ui/kit/text_baked.h"

namespace ui::x11 {

// The X server's bell, which the desktop turns into its alert sound or a flash as the user set
// it up; a program on the screen usually has no terminal to ring.
void X11Host::RingBell() {
  if (conn_ == nullptr) return;
  xcb_bell(conn_, 0);
  xcb_flush(conn_);
}

// Baked into the program, so the desktop program needs neither FreeType (nor the libpng it
// brings) nor a font package at run time.
// Asked of the session services, which know no display server (ui/kit/desktop/desktop_session.cpp).
bool X11Host::EndSession() { return desktop::EndDesktopSession(program_.name); }

std::unique_ptr<GlyphSource> X11Host::MakeGlyphSource() { return baked::MakeGlyphSource(); }

// A missing file plays no default sound, whatever the options say: the desktop has no default
// sound to play.
bool X11Host::StartSound(const std::string& file, SoundOptions options) {
  if (!open_) return false;
  return sound_.Play(file, !options.asynchronous);
}

// The desktop has no message box of its own that would be modal within this program, keep to its
// grabs and end with it: the layer draws its own.
std::optional<MessageAnswer> X11Host::ShowSystemMessageBox(const MessageBoxRequest& request) {
  (void)request;
  return std::nullopt;
}

}  // namespace ui::x11
