// The previous-instance flag on X: the display's manager selection <key>_S<screen>, the ICCCM
// way of saying "one of these per screen". The running copy owns it; a copy that finds an owner
// is the second one. Nothing on disk is involved, so nothing can be planted there to block or
// split it, and copies on other displays (other servers, other selections) never meet. The X
// server drops the selection when its owner's connection goes, however the program ends. Another
// client may take it meanwhile (SelectionClear): the running copy takes it back at once, so that a
// copy started later still finds this one.
#include <cstdlib>
#include <memory>

#include "ui/hosts/x11/x11_host.h"
#include "ui/hosts/x11/x11_reply.h"

namespace ui::x11 {
void X11Host::TakeSelection() {
  const xcb_atom_t selection = Atom(AtomId::kSingleCopy);
  // Looking and taking under a server grab, so that of copies started at the same moment
  // exactly one finds no owner.
  xcb_grab_server(conn_);
  auto owner = Own(xcb_get_selection_owner_reply(conn_, xcb_get_selection_owner(conn_, selection), nullptr));
  if (owner && owner->owner != XCB_NONE) {
    another_copy_ = true;
    xcb_ungrab_server(conn_);
    xcb_flush(conn_);
    return;
  }
  const xcb_timestamp_t now = ServerTime();
  xcb_set_selection_owner(conn_, helper_, selection, now);
  xcb_ungrab_server(conn_);
  // ICCCM 2.8: a new manager tells the root's clients so.
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = screen_->root;
  ev.type = Atom(AtomId::kManager);
  ev.data.data32[0] = now;
  ev.data.data32[1] = selection;
  ev.data.data32[2] = helper_;
  xcb_send_event(conn_, 0, screen_->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
  xcb_flush(conn_);
}

void X11Host::RetakeSelection() {
  selection_lost_ = false;
  if (conn_ == nullptr || another_copy_ || mode_.hack) return;
  xcb_set_selection_owner(conn_, helper_, Atom(AtomId::kSingleCopy), ServerTime());
}

}  // namespace ui::x11
