// The host's windows. Each draws into a memory target of its client size; a shown window is one
// or more panes (wl_surfaces) that show it. A borderless form (the saver) is an overlay layer
// surface on every output, anchored to all its edges, over every exclusive zone, holding the
// keyboard: each shows the part of the saver over its output, so the saver covers the union of
// the outputs as one window. A framed form or the layer's message box is an xdg toplevel of a
// fixed size; where the compositor sits its position and stacking are its own.
// Its frame is the compositor's where it offers to draw one (xdg-decoration, server side); where it
// offers none or leaves it to the client (mutter, weston), the toplevel is the window's outer
// rectangle and draws the layer's own frame and title bar, as the simulation does, a press in the
// title bar handing the move to the compositor. Without layer-shell the saver is a fullscreen
// toplevel on each output, which ends the program when it loses the keyboard (wayland_seat.cpp).
// A compositor that makes such a toplevel as large as all the outputs together (cage, whose every
// window covers its whole layout) gets one pane showing the whole screen instead, and the others
// go: stacked at the layout's corner, each would hide the part of the screen the one above it
// shows.
//
// The hand-over: a saver that goes while it has the keyboard leaves its panes on the screen,
// holding it, until the window that follows is ours to type into: where they are toplevels, until
// one of our windows has the keyboard; where they are overlays holding it exclusively (which no
// toplevel can take from them), until one of our toplevels has been mapped under them, so that
// the compositor gives it the keyboard the moment they go. A compositor that gives it nothing
// within kHandOverMs has them go anyway.
#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "ui/kit/dialog_frame.h"
#include "ui/hosts/wayland/wayland_host.h"
#include "ui/hosts/wayland/wayland_protocols.h"

namespace ui::wayland {
namespace {

constexpr std::int64_t kHandOverMs = 1000;

}  // namespace

WaylandHost::Window* WaylandHost::Find(WindowId id) {
  const auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : &it->second;
}

WaylandHost::Pane* WaylandHost::PaneOf(wl_surface* surface) {
  if (surface == nullptr) return nullptr;
  for (auto& [id, w] : windows_) {
    for (auto& p : w.panes) {
      if (p->surface == surface) return p.get();
    }
  }
  for (auto& p : leaving_) {
    if (p->surface == surface) return p.get();
  }
  return nullptr;
}

bool WaylandHost::OpenWindow(WindowId id, const WindowLayout& layout) {
  // A second copy never bound the compositor's globals: it opens nothing.
  if (!open_ || compositor_ == nullptr || windows_.count(id) != 0) return false;
  Window w;
  w.layout = layout;
  w.saver = !layout.dialog_frame && layout.role == WindowRole::kForm;
  w.target = std::make_unique<SurfaceTarget>(std::max(1, layout.client.w), std::max(1, layout.client.h),
                                             layout.dialog_frame ? kLightGrey : kBlack);
  windows_.emplace(id, std::move(w));
  return true;
}

void WaylandHost::RemoveWindow(WindowId id) {
  Window* w = Find(id);
  if (w == nullptr) return;
  RetirePanes(*w);
  windows_.erase(id);
}

void WaylandHost::SetWindowLayout(WindowId id, const WindowLayout& layout) {
  Window* w = Find(id);
  if (w == nullptr) return;
  const bool resized = !(Size{layout.client.w, layout.client.h} == Size{w->layout.client.w, w->layout.client.h});
  const bool moved = !(layout.client == w->layout.client);
  w->layout = layout;
  if (resized) {
    w->target = std::make_unique<SurfaceTarget>(std::max(1, layout.client.w), std::max(1, layout.client.h),
                                                layout.dialog_frame ? kLightGrey : kBlack);
  }
  if (!w->visible) return;
  if (w->saver) {
    if (resized || moved) ShowPanes(id, *w);
    return;
  }
  for (auto& p : w->panes) {
    if (p->toplevel != nullptr) xdg_toplevel_set_title(p->toplevel, layout.title.c_str());
    if (p->own_frame && !resized) DrawOwnFrame(*p);
  }
  if (resized) {
    HidePanes(*w);
    ShowPanes(id, *w);
  }
}

void WaylandHost::SetWindowVisible(WindowId id, bool visible) {
  Window* w = Find(id);
  if (w == nullptr || w->visible == visible) return;
  w->visible = visible;
  if (visible) {
    ShowPanes(id, *w);
  } else {
    RetirePanes(*w);
  }
}

DrawTarget& WaylandHost::WindowTarget(WindowId id) {
  Window* w = Find(id);
  if (w == nullptr) throw std::logic_error("WindowTarget of a window that is not open");
  return *w->target;
}

void WaylandHost::ShowDrawn(WindowId id, const Rect& dirty) {
  Window* w = Find(id);
  if (w == nullptr || !w->visible) return;
  for (auto& p : w->panes) {
    const Rect d = dirty.Intersect(p->area);
    if (d.Empty()) continue;
    const Rect local{d.x - p->area.x + p->inset_x, d.y - p->area.y + p->inset_y, d.w, d.h};
    if (p->framed) p->framed->TransferTarget(local.x, local.y, d.w, d.h, *w->target, d.x, d.y, RasterOp::kSrcCopy);
    p->damage = p->damage.Union(local);
    p->buffers.Damage(local);
    Present(*p);
  }
}

// The panes the window needs now: the saver one per output (made anew where an output's place or
// scale changed, dropped where the output went), any other window one toplevel.
void WaylandHost::ShowPanes(WindowId id, Window& w) {
  if (!w.saver) {
    if (w.panes.empty()) AddToplevelPane(id, w);
    return;
  }
  // Where the compositor spans one toplevel over all the outputs it takes their changes too;
  // with that pane gone (its output unplugged) each output gets its own again.
  if (w.spans && !w.panes.empty()) {
    FitSpanningPane(w);
    return;
  }
  w.spans = false;
  for (std::size_t k = 0; k < w.panes.size();) {
    Pane& p = *w.panes[k];
    bool keep = false;
    for (const auto& o : outputs_) {
      if (o.get() != p.output || !o->known) continue;
      const Rect& d = o->pixels.design;
      const Rect area{d.x - origin_x_ - w.layout.client.x, d.y - origin_y_ - w.layout.client.y, d.w, d.h};
      keep = area == p.area && o->pixels.factor == p.scale && o->pixels.viewport == (p.viewport != nullptr) &&
             p.buffers.pixels() == o->pixels.pixels;
    }
    if (keep) {
      ++k;
      continue;
    }
    DestroyPane(p);
    w.panes.erase(w.panes.begin() + static_cast<std::ptrdiff_t>(k));
  }
  for (const auto& o : outputs_) {
    if (!o->known) continue;
    bool has = false;
    for (const auto& p : w.panes) has = has || p->output == o.get();
    if (!has) AddSaverPane(id, w, *o);
  }
}

void WaylandHost::HidePanes(Window& w) {
  for (auto& p : w.panes) DestroyPane(*p);
  w.panes.clear();
  if (display_ != nullptr) wl_display_flush(display_);
}

// The saver as the one pane `keep`, showing the whole screen.
void WaylandHost::SpanScreen(Window& w, Pane& keep) {
  w.spans = true;
  for (std::size_t k = 0; k < w.panes.size();) {
    if (w.panes[k].get() == &keep) {
      ++k;
      continue;
    }
    DestroyPane(*w.panes[k]);
    w.panes.erase(w.panes.begin() + static_cast<std::ptrdiff_t>(k));
  }
  keep.configured = false;  // drawn whole once fitted
  FitSpanningPane(w);
}

// The spanning pane over the screen as it is now, drawn whole when it changed.
void WaylandHost::FitSpanningPane(Window& w) {
  if (w.panes.empty()) return;
  Pane& p = *w.panes.front();
  const Rect whole{-w.layout.client.x, -w.layout.client.y, screen_size_.w, screen_size_.h};
  if (p.area == whole && p.configured) return;
  p.area = whole;
  p.buffers.Reset({whole.w, whole.h}, p.scale);
  p.configured = true;
  p.damage = {0, 0, whole.w, whole.h};
  p.buffers.Damage(p.damage);
  Present(p);
}

// The saver's panes kept for the hand-over when they hold the keyboard; any other window's gone.
void WaylandHost::RetirePanes(Window& w) {
  if (!w.saver || !HasKeyboard(w)) {
    HidePanes(w);
    return;
  }
  for (auto& p : w.panes) {
    p->window = kNoWindow;
    leaving_.push_back(std::move(p));
  }
  w.panes.clear();
  leaving_until_ms_ = NowMs() + kHandOverMs;
}

void WaylandHost::EndHandOver() {
  hand_over_done_ = false;
  leaving_until_ms_ = 0;
  if (leaving_.empty()) return;
  // The one with the keyboard goes last: a compositor gives the keyboard on to the window it
  // thinks next when that one goes, and mutter, taking the saver's other pane (going too), then
  // gives it to no window at all, the one behind included.
  std::stable_partition(leaving_.begin(), leaving_.end(), [this](const std::unique_ptr<Pane>& p) {
    for (const auto& s : seats_) {
      if (s->key_focus != nullptr && s->key_focus == p->surface) return false;
    }
    return true;
  });
  for (auto& p : leaving_) DestroyPane(*p);
  leaving_.clear();
  if (display_ != nullptr) wl_display_flush(display_);
}

// A window mapped behind the saver's full-screen windows may be kept from the keyboard by the
// compositor's focus-stealing rule (mutter's, as keys keep coming to the saver): an activation
// token made with the serial of the last key the saver had names the user's wish, and the
// compositor moves the keyboard to the window it activates. mutter honours only the serial of the
// last key typed, so each key that comes meanwhile asks again (KeyTypedDuringHandOver).
void WaylandHost::AskForKeyboard(Pane& p) {
  if (activation_ == nullptr) return;
  if (p.activation != nullptr) xdg_activation_token_v1_destroy(p.activation);
  p.activation = nullptr;
  const Seat* from = nullptr;
  for (const auto& s : seats_) {
    if (s->key_serial != 0 && PaneOf(s->key_focus) != nullptr) from = s.get();
  }
  if (from == nullptr) return;
  p.activation = xdg_activation_v1_get_activation_token(activation_);
  static const xdg_activation_token_v1_listener kToken = {
      [](void* data, xdg_activation_token_v1* token, const char* text) {
        auto* pane = static_cast<Pane*>(data);
        WaylandHost* host = pane->host;
        if (host->activation_ != nullptr && pane->surface != nullptr) {
          xdg_activation_v1_activate(host->activation_, text, pane->surface);
        }
        xdg_activation_token_v1_destroy(token);
        pane->activation = nullptr;
      },
  };
  xdg_activation_token_v1_add_listener(p.activation, &kToken, &p);
  xdg_activation_token_v1_set_serial(p.activation, from->key_serial, from->seat);
  xdg_activation_token_v1_set_surface(p.activation, from->key_focus);
  xdg_activation_token_v1_set_app_id(p.activation, program_.name.c_str());
  xdg_activation_token_v1_commit(p.activation);
}

void WaylandHost::KeyTypedDuringHandOver() {
  if (leaving_.empty() || activation_ == nullptr) return;
  for (const auto& l : leaving_) {
    if (l->layer != nullptr) return;  // overlays: the window behind them is not asking
  }
  for (auto& [id, w] : windows_) {
    for (auto& p : w.panes) {
      if (p->shown && p->toplevel != nullptr && p->output == nullptr) AskForKeyboard(*p);
    }
  }
}

void WaylandHost::AddSaverPane(WindowId id, Window& w, Output& o) {
  auto p = std::make_unique<Pane>();
  p->window = id;
  p->output = &o;
  const Rect& d = o.pixels.design;
  p->area = {d.x - origin_x_ - w.layout.client.x, d.y - origin_y_ - w.layout.client.y, d.w, d.h};
  p->scale = o.pixels.factor;
  p->surface = wl_compositor_create_surface(compositor_);
  p->buffers.Reset({p->area.w, p->area.h}, p->scale, o.pixels.pixels);
  // At a fractional scale the buffer is the output's real size, shown over its logical one.
  if (o.pixels.viewport && viewporter_ != nullptr) {
    p->viewport = wp_viewporter_get_viewport(viewporter_, p->surface);
    // A full-screen toplevel may not outgrow its output: only an overlay reaches past the edge.
    p->logical = layer_shell_ != nullptr ? o.pixels.surface : Size{o.logical.w, o.logical.h};
    wp_viewport_set_destination(p->viewport, p->logical.w, p->logical.h);
  }
  Pane* raw = p.get();
  if (layer_shell_ != nullptr) {
    p->layer = zwlr_layer_shell_v1_get_layer_surface(layer_shell_, p->surface, o.output,
                                                     ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, program_.name.c_str());
    if (p->viewport != nullptr && o.pixels.beyond) {
      // From the output's corner, a fraction of a pixel past its far edges (wayland_scale.h).
      zwlr_layer_surface_v1_set_anchor(p->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
      zwlr_layer_surface_v1_set_size(p->layer, static_cast<std::uint32_t>(o.pixels.surface.w),
                                     static_cast<std::uint32_t>(o.pixels.surface.h));
    } else {
      zwlr_layer_surface_v1_set_anchor(p->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
      zwlr_layer_surface_v1_set_size(p->layer, 0, 0);
    }
    zwlr_layer_surface_v1_set_exclusive_zone(p->layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(p->layer,
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    static const zwlr_layer_surface_v1_listener kListener = {
        [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
          auto* pane = static_cast<Pane*>(data);
          zwlr_layer_surface_v1_ack_configure(layer, serial);
          // The viewport shows the buffer over the size the compositor gave the surface.
          if (pane->viewport != nullptr && width > 0 && height > 0 &&
              !(pane->logical == Size{static_cast<int>(width), static_cast<int>(height)})) {
            pane->logical = {static_cast<int>(width), static_cast<int>(height)};
            wp_viewport_set_destination(pane->viewport, pane->logical.w, pane->logical.h);
          }
          pane->host->PaneConfigured(*pane);
        },
        // The compositor took it away (its output is going): the output's removal drops it.
        [](void* data, zwlr_layer_surface_v1*) { static_cast<Pane*>(data)->configured = false; },
    };
    p->host = this;
    zwlr_layer_surface_v1_add_listener(p->layer, &kListener, raw);
  } else {
    if (!said_no_layer_shell_) {
      std::fprintf(stderr,
                   "%s: this Wayland compositor does not let a screen saver hold the screen (no layer-shell): "
                   "the saver runs full-screen and ends when it loses the keyboard\n",
                   program_.name.c_str());
      said_no_layer_shell_ = true;
    }
    p->host = this;
    MakeToplevel(*p, program_.name, o.output);
  }
  wl_surface_set_buffer_scale(p->surface, p->viewport != nullptr ? 1 : p->scale);
  wl_surface_commit(p->surface);
  w.panes.push_back(std::move(p));
}

void WaylandHost::AddToplevelPane(WindowId id, Window& w) {
  auto p = std::make_unique<Pane>();
  p->window = id;
  p->host = this;
  p->area = {0, 0, w.layout.client.w, w.layout.client.h};
  p->surface = wl_compositor_create_surface(compositor_);
  MakeToplevel(*p, w.layout.title, nullptr);
  // Asked for the compositor's frame; until it answers (and where it cannot) the window has its own.
  if (decoration_manager_ != nullptr && w.layout.dialog_frame) {
    p->decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(decoration_manager_, p->toplevel);
    static const zxdg_toplevel_decoration_v1_listener kDecoration = {
        [](void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
          auto* pane = static_cast<Pane*>(data);
          pane->host->SetOwnFrame(*pane, mode != ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
        },
    };
    zxdg_toplevel_decoration_v1_add_listener(p->decoration, &kDecoration, p.get());
    zxdg_toplevel_decoration_v1_set_mode(p->decoration, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
  SetOwnFrame(*p, w.layout.dialog_frame);
  if (w.layout.role == WindowRole::kMessageBox) {
    if (const Window* owner = Find(w.layout.owner); owner != nullptr && !owner->panes.empty() &&
                                                     owner->panes.front()->toplevel != nullptr) {
      xdg_toplevel_set_parent(p->toplevel, owner->panes.front()->toplevel);
    }
  }
  wl_surface_commit(p->surface);
  w.panes.push_back(std::move(p));
}

// An xdg toplevel on the pane's surface; fullscreen on `output` when one is given.
void WaylandHost::MakeToplevel(Pane& p, const std::string& title, wl_output* output) {
  p.xdg = xdg_wm_base_get_xdg_surface(wm_base_, p.surface);
  static const xdg_surface_listener kSurface = {
      [](void* data, xdg_surface* xdg, std::uint32_t serial) {
        auto* pane = static_cast<Pane*>(data);
        xdg_surface_ack_configure(xdg, serial);
        pane->host->PaneConfigured(*pane);
      },
  };
  xdg_surface_add_listener(p.xdg, &kSurface, &p);
  p.toplevel = xdg_surface_get_toplevel(p.xdg);
  static const xdg_toplevel_listener kToplevel = {
      // The size the compositor offers (the saver's, wayland_windows.cpp's spanning); the state
      // tells whether the window has the compositor's focus.
      [](void* data, xdg_toplevel*, std::int32_t w, std::int32_t h, wl_array* states) {
        auto* pane = static_cast<Pane*>(data);
        pane->offered = {w, h};
        bool activated = false;
        for (std::size_t i = 0; i + sizeof(std::uint32_t) <= states->size; i += sizeof(std::uint32_t)) {
          std::uint32_t state = 0;
          std::memcpy(&state, static_cast<const char*>(states->data) + i, sizeof state);
          activated = activated || state == XDG_TOPLEVEL_STATE_ACTIVATED;
        }
        if (activated == pane->activated) return;
        pane->activated = activated;
        if (pane->own_frame) pane->host->DrawOwnFrame(*pane);
      },
      // The compositor's close: the program has no other way out of a window.
      [](void* data, xdg_toplevel*) {
        const InputEvent quit = desktop::QuitEvent();
        static_cast<Pane*>(data)->host->Push(quit);
      },
      [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},  // configure_bounds (version 4)
      [](void*, xdg_toplevel*, wl_array*) {},                   // wm_capabilities (version 5)
  };
  xdg_toplevel_add_listener(p.toplevel, &kToplevel, &p);
  xdg_toplevel_set_title(p.toplevel, title.c_str());
  xdg_toplevel_set_app_id(p.toplevel, program_.name.c_str());
  if (output != nullptr) xdg_toplevel_set_fullscreen(p.toplevel, output);
}

// The pane's surface: the outer rectangle with a frame of our own, else the client area. Called
// before the first commit and whenever the compositor's answer on the frame changes.
void WaylandHost::SetOwnFrame(Pane& p, bool own) {
  const Window* w = Find(p.window);
  if (w == nullptr || (own == p.own_frame && p.buffers.size().w > 0)) return;
  const WindowLayout& l = w->layout;
  p.own_frame = own;
  p.inset_x = own ? l.client.x - l.outer.x : 0;
  p.inset_y = own ? l.client.y - l.outer.y : 0;
  const Size size = own ? Size{std::max(1, l.outer.w), std::max(1, l.outer.h)} : Size{p.area.w, p.area.h};
  p.buffers.Reset(size, 1);
  xdg_toplevel_set_min_size(p.toplevel, size.w, size.h);
  xdg_toplevel_set_max_size(p.toplevel, size.w, size.h);
  p.framed.reset();
  if (own) {
    p.framed = std::make_unique<SurfaceTarget>(size.w, size.h, kLightGrey);
    p.framed->TransferTarget(p.inset_x, p.inset_y, p.area.w, p.area.h, *w->target, p.area.x, p.area.y,
                             RasterOp::kSrcCopy);
    DrawOwnFrame(p);
  }
  p.damage = {0, 0, size.w, size.h};
  p.buffers.Damage(p.damage);
}

void WaylandHost::DrawOwnFrame(Pane& p) {
  const Window* w = Find(p.window);
  if (w == nullptr || !p.framed) return;
  if (!title_text_) title_text_ = std::make_unique<TextRenderer>(MakeGlyphSource());
  const Size size = p.framed->Extent();
  DrawDialogFrame(*p.framed, *title_text_, {0, 0, size.w, size.h}, w->layout.title, p.activated);
  p.damage = p.damage.Union({0, 0, size.w, size.h});
  p.buffers.Damage(p.damage);
  Present(p);
}

void WaylandHost::PaneConfigured(Pane& p) {
  if (p.output != nullptr && p.toplevel != nullptr && p.offered == screen_size_ &&
      !(p.offered == Size{p.area.w, p.area.h})) {
    if (Window* w = Find(p.window); w != nullptr && !w->spans) {
      SpanScreen(*w, p);
      return;
    }
  }
  const bool first = !p.configured;
  p.configured = true;
  if (first) {
    p.damage = {0, 0, p.buffers.size().w, p.buffers.size().h};
    p.buffers.Damage(p.damage);
    Present(p);
  }
}

void WaylandHost::DestroyPane(Pane& p) {
  ForgetSurface(p.surface);
  p.buffers.Reset({0, 0}, 1);
  if (p.activation != nullptr) xdg_activation_token_v1_destroy(p.activation);
  p.activation = nullptr;
  p.framed.reset();
  if (p.decoration != nullptr) zxdg_toplevel_decoration_v1_destroy(p.decoration);
  p.decoration = nullptr;
  if (p.viewport != nullptr) wp_viewport_destroy(p.viewport);
  p.viewport = nullptr;
  if (p.layer != nullptr) zwlr_layer_surface_v1_destroy(p.layer);
  if (p.toplevel != nullptr) xdg_toplevel_destroy(p.toplevel);
  if (p.xdg != nullptr) xdg_surface_destroy(p.xdg);
  if (p.surface != nullptr) wl_surface_destroy(p.surface);
  p.layer = nullptr;
  p.toplevel = nullptr;
  p.xdg = nullptr;
  p.surface = nullptr;
}

// What changed since the last commit, into a buffer the compositor does not hold; when both are
// held, the next release brings it.
void WaylandHost::Present(Pane& p) {
  if (!p.configured || p.damage.Empty() || p.surface == nullptr) return;
  Window* w = Find(p.window);
  if (w == nullptr) return;
  Pane* raw = &p;
  ShmBuffer* b = p.buffers.Acquire(shm_, [this, raw] { Present(*raw); });
  if (b == nullptr) return;
  // Where both the window and the buffer are black nothing needs copying: a new buffer's pages
  // stay untouched (and not resident) until something is drawn there. A frame of our own is
  // painted all over.
  const SurfaceTarget& source = p.framed ? *p.framed : *w->target;
  const int ox = p.framed ? 0 : p.area.x;
  const int oy = p.framed ? 0 : p.area.y;
  const Rect painted = source.Painted().Intersect({ox, oy, p.buffers.size().w, p.buffers.size().h});
  const Rect painted_local{painted.x - ox, painted.y - oy, painted.w, painted.h};
  const Rect copy = b->stale.Intersect(painted_local.Union(b->painted));
  CopyScaled(source.surface(), {copy.x + ox, copy.y + oy, copy.w, copy.h}, ox, oy, b->pixels(), b->width(),
             p.scale);
  const Rect copied_paint = painted_local.Intersect(copy);
  b->painted = b->painted.Intersect(copy) == b->painted ? copied_paint : b->painted.Union(copied_paint);
  b->stale = {};
  b->busy = true;
  wl_surface_attach(p.surface, b->buffer(), 0, 0);
  wl_surface_set_buffer_scale(p.surface, p.viewport != nullptr ? 1 : p.scale);
  wl_surface_damage_buffer(p.surface, p.damage.x * p.scale, p.damage.y * p.scale, p.damage.w * p.scale,
                           p.damage.h * p.scale);
  wl_surface_commit(p.surface);
  p.damage = {};
  if (!p.shown) {
    p.shown = true;
    // Mapped, behind overlays that keep the keyboard from it: they may go now. Behind full-screen
    // windows, it asks for the keyboard with the last key's serial.
    bool overlays = false;
    for (const auto& l : leaving_) overlays = overlays || l->layer != nullptr;
    if (p.toplevel != nullptr && p.output == nullptr && overlays) hand_over_done_ = true;
    if (p.toplevel != nullptr && p.output == nullptr && !overlays && !leaving_.empty()) AskForKeyboard(p);
  }
}

}  // namespace ui::wayland
