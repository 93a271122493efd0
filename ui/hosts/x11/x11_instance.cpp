// The previous-instance flag on X: the display's manager selection <key>_S<screen>, the ICCCM
// way of saying "one of these per screen". The running copy owns it; a copy that finds an owner
// is the second one. Nothing on disk is involved, so nothing can be planted there to block or
// split it, and copies on other displays (other servers, other selections) never meet. The X
// server drops the selection when its owner's connection goes, however the program ends.
//
// Another client may take the selection or clear it meanwhile (SelectionClear), and a copy started
// in that gap finds no owner and runs too. So each copy notes on its owner window when it took the
// selection (<key>_SINCE, a server time), and the elder copy wins: a copy that loses the selection
// looks at the new owner; an elder copy there means this one ends quietly, anything else (nobody,
// a younger copy, another client) is answered by taking it back, and a younger copy found there
// is told so directly (a <key>_ELDER message naming the elder's window), since the clearing client
// may have cleared the selection again before the younger looks.
#include <cstdlib>
#include <memory>

#include "ui/hosts/x11/x11_host.h"
#include "ui/hosts/x11/x11_reply.h"

namespace ui::x11 {
namespace {

// Whether a copy that took the selection at `a` (owner window `a_window`) is older than one that
// took it at `b`: server times wrap after 49 days, and the same millisecond goes to the lower id.
bool Elder(xcb_timestamp_t a, xcb_window_t a_window, xcb_timestamp_t b, xcb_window_t b_window) {
  const auto d = static_cast<std::int32_t>(a - b);
  return d < 0 || (d == 0 && a_window < b_window);
}

}  // namespace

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
  since_ = now;
  // Noted before the window owns it, so that whoever finds it the owner can read it.
  xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, helper_, Atom(AtomId::kSince), XCB_ATOM_CARDINAL, 32, 1,
                      &since_);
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

// When the copy that owns `window` took the selection; nullopt when the window is none (gone, or
// another client's that says nothing of the kind).
std::optional<xcb_timestamp_t> X11Host::CopySince(xcb_window_t window) {
  if (window == XCB_NONE) return std::nullopt;
  auto reply = Own(xcb_get_property_reply(
      conn_, xcb_get_property(conn_, 0, window, Atom(AtomId::kSince), XCB_ATOM_CARDINAL, 0, 1), nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) return std::nullopt;
  return *static_cast<const xcb_timestamp_t*>(xcb_get_property_value(reply.get()));
}

// An elder copy runs: this one ends as a second copy does, quietly.
void X11Host::GiveWayToElder() {
  if (gave_way_) return;
  gave_way_ = true;
  const InputEvent quit = desktop::QuitEvent();
  Push(quit);
}

void X11Host::RetakeSelection() {
  selection_lost_ = false;
  if (conn_ == nullptr || another_copy_ || gave_way_ || mode_.hack) return;
  const xcb_atom_t selection = Atom(AtomId::kSingleCopy);
  auto owner = Own(xcb_get_selection_owner_reply(conn_, xcb_get_selection_owner(conn_, selection), nullptr));
  const xcb_window_t other = owner ? owner->owner : XCB_NONE;
  if (other == helper_) return;
  if (const auto since = CopySince(other)) {
    if (Elder(*since, other, since_, helper_)) {
      GiveWayToElder();
      return;
    }
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = other;
    ev.type = Atom(AtomId::kElder);
    ev.data.data32[0] = helper_;
    xcb_send_event(conn_, 0, other, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
  }
  // At the server's time of the request, not a timestamp read before it: a clear made in
  // between would leave an earlier time refused without a word, and this copy, owning nothing,
  // would never hear of the selection again.
  xcb_set_selection_owner(conn_, helper_, selection, XCB_CURRENT_TIME);
}

// A copy says it is the elder: believed only when its window says so too.
void X11Host::ElderCopySaysSo(xcb_window_t elder) {
  if (another_copy_ || gave_way_ || mode_.hack || elder == helper_) return;
  if (const auto since = CopySince(elder); since && Elder(*since, elder, since_, helper_)) GiveWayToElder();
}

}  // namespace ui::x11
