// The screen's size and its primary monitor: RandR 1.5's monitors when the server has them,
// Xinerama's heads where RandR is missing (Xorg turns RandR off under Xinerama), else the one
// screen. Read at start and again whenever RandR or the root window says the screen changed.
#include <xcb/randr.h>
#include <xcb/xinerama.h>

#include <cstdlib>
#include <memory>

#include "ui/hosts/x11/x11_host.h"
#include "ui/hosts/x11/x11_reply.h"

namespace ui::x11 {
void X11Host::ReadMonitors() {
  if (auto geo = Own(xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, screen_->root), nullptr))) {
    screen_size_ = {geo->width, geo->height};
  }
  primary_ = {0, 0, screen_size_.w, screen_size_.h};
  monitors_.clear();

  if (!randr_) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_, &xcb_randr_id);
    if (ext != nullptr && ext->present != 0) {
      auto version = Own(xcb_randr_query_version_reply(conn_, xcb_randr_query_version(conn_, 1, 5), nullptr));
      if (version &&
          (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 5))) {
        randr_ = true;
        randr_event_base_ = ext->first_event;
        xcb_randr_select_input(conn_, screen_->root,
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
      }
    }
  }
  if (randr_) {
    auto monitors =
        Own(xcb_randr_get_monitors_reply(conn_, xcb_randr_get_monitors(conn_, screen_->root, 1), nullptr));
    if (monitors && monitors->nMonitors > 0) {
      Rect first, primary;
      for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem > 0;
           xcb_randr_monitor_info_next(&it)) {
        const Rect r{it.data->x, it.data->y, it.data->width, it.data->height};
        if (first.Empty()) first = r;
        if (it.data->primary != 0 && primary.Empty()) primary = r;
        monitors_.push_back(r);
      }
      primary_ = !primary.Empty() ? primary : first;
      return;
    }
  }
  const xcb_query_extension_reply_t* xinerama = xcb_get_extension_data(conn_, &xcb_xinerama_id);
  if (xinerama == nullptr || xinerama->present == 0) return;
  auto active = Own(xcb_xinerama_is_active_reply(conn_, xcb_xinerama_is_active(conn_), nullptr));
  if (!active || active->state == 0) return;
  auto heads = Own(xcb_xinerama_query_screens_reply(conn_, xcb_xinerama_query_screens(conn_), nullptr));
  if (!heads || xcb_xinerama_query_screens_screen_info_length(heads.get()) == 0) return;
  // Xinerama has no primary flag: its first head is the primary monitor.
  const xcb_xinerama_screen_info_t* head = xcb_xinerama_query_screens_screen_info(heads.get());
  primary_ = {head->x_org, head->y_org, head->width, head->height};
  const int count = xcb_xinerama_query_screens_screen_info_length(heads.get());
  for (int i = 0; i < count; ++i) monitors_.push_back({head[i].x_org, head[i].y_org, head[i].width, head[i].height});
}

}  // namespace ui::x11
