// The pointer: hidden (an empty 1 x 1 cursor), the hourglass or the arrow of the core cursor
// font, on every window of ours and on the pointer grab. While the saver holds the pointer the
// grab's cursor is the one shown anywhere on the screen, so hiding it hides it everywhere. In
// hack mode the pointer belongs to the daemon: nothing here touches it.
#include "ui/hosts/x11/x11_host.h"

namespace ui::x11 {
namespace {

// Glyphs of the core "cursor" font (X11/cursorfont.h); each glyph's mask is the next one.
constexpr std::uint16_t kLeftPtrGlyph = 68;
constexpr std::uint16_t kWatchGlyph = 150;

}  // namespace

void X11Host::MakeCursors() {
  const xcb_pixmap_t empty = xcb_generate_id(conn_);
  xcb_create_pixmap(conn_, 1, empty, screen_->root, 1, 1);
  const xcb_gcontext_t gc = xcb_generate_id(conn_);
  const std::uint32_t zero[] = {0};
  xcb_create_gc(conn_, gc, empty, XCB_GC_FOREGROUND, zero);
  const xcb_rectangle_t all{0, 0, 1, 1};
  xcb_poly_fill_rectangle(conn_, empty, gc, 1, &all);
  blank_cursor_ = xcb_generate_id(conn_);
  xcb_create_cursor(conn_, blank_cursor_, empty, empty, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_free_gc(conn_, gc);
  xcb_free_pixmap(conn_, empty);

  const xcb_font_t font = xcb_generate_id(conn_);
  xcb_open_font(conn_, font, 6, "cursor");
  arrow_cursor_ = xcb_generate_id(conn_);
  xcb_create_glyph_cursor(conn_, arrow_cursor_, font, font, kLeftPtrGlyph, kLeftPtrGlyph + 1, 0, 0, 0, 0xFFFF,
                          0xFFFF, 0xFFFF);
  wait_cursor_ = xcb_generate_id(conn_);
  xcb_create_glyph_cursor(conn_, wait_cursor_, font, font, kWatchGlyph, kWatchGlyph + 1, 0, 0, 0, 0xFFFF,
                          0xFFFF, 0xFFFF);
  xcb_close_font(conn_, font);
}

xcb_cursor_t X11Host::CurrentCursor() const {
  if (!cursor_visible_) return blank_cursor_;
  return wait_pointer_ ? wait_cursor_ : arrow_cursor_;
}

void X11Host::ApplyCursor() {
  if (!open_ || mode_.hack) return;
  const std::uint32_t cursor[] = {CurrentCursor()};
  for (const auto& [id, w] : windows_) {
    if (w.own) xcb_change_window_attributes(conn_, w.xid, XCB_CW_CURSOR, cursor);
  }
  if (grabbed_) {
    xcb_change_active_pointer_grab(
        conn_, cursor[0], XCB_CURRENT_TIME,
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION);
  }
}

void X11Host::SetCursorVisible(bool visible) {
  if (cursor_visible_ == visible) return;
  cursor_visible_ = visible;
  ApplyCursor();
}

void X11Host::SetPointerShape(PointerShape shape) {
  const bool wait = shape == PointerShape::kHourglass;
  if (wait_pointer_ == wait) return;
  wait_pointer_ = wait;
  ApplyCursor();
}

}  // namespace ui::x11
