// The web host's input: the page's keys through the shared key rule, its mouse aimed at the
// window under it (the host is the window manager here), presses through the double-click rule,
// and a new page size as a new screen. Events a script of the page made up (not isTrusted) are
// marked sent, for the layer to drop.
#include <algorithm>

#include "ui/kit/keys.h"
#include "ui/hosts/web/web_host.h"

namespace ui::web {

std::optional<InputEvent> WebHost::NextInput() {
  RawEvent raw;
  while (TakePageEvent(raw)) {
    const std::optional<InputEvent> event = Translate(raw);
    if (!event) continue;
    // A click brings its window to the front, as a window manager does, unless another window
    // holds the input alone.
    const bool click = event->kind == InputEvent::Kind::kClick || event->kind == InputEvent::Kind::kDblClick;
    if (click && !event->sent && event->window != kNoWindow && (system_modal_ == kNoWindow || system_modal_ == event->window)) {
      const WindowStack::Window& w = windows_.At(event->window);
      Dirty(w.layout.outer.Union(w.layout.client), true);
      windows_.Raise(event->window);
    }
    return event;
  }
  return std::nullopt;
}

InputEvent WebHost::Pointer(InputEvent::Kind kind, const RawEvent& raw) const {
  InputEvent event;
  event.kind = kind;
  event.shift = raw.shift;
  event.window = windows_.WindowAt(raw.x, raw.y);
  event.x = raw.x;
  event.y = raw.y;
  event.sent = raw.sent != 0;
  if (event.window != kNoWindow) {
    const Rect& client = windows_.At(event.window).layout.client;
    event.x -= client.x;
    event.y -= client.y;
  }
  return event;
}

std::optional<InputEvent> WebHost::Translate(const RawEvent& raw) {
  switch (raw.kind) {
    case RawEvent::kKey: {
      InputEvent event;
      event.kind = InputEvent::Kind::kKey;
      event.key_code = raw.key_code;
      event.shift = raw.shift;
      event.char_code = CharCodeFor(raw.key_code, raw.shift, static_cast<char32_t>(raw.text));
      event.sent = raw.sent != 0;
      return event;
    }
    case RawEvent::kMove:
      return Pointer(InputEvent::Kind::kMouseMove, raw);
    case RawEvent::kDown: {
      // A press a script made up is one click for the layer to drop, kept out of the
      // double-click rule so that it cannot pair with a real press.
      if (raw.sent != 0) return Pointer(InputEvent::Kind::kClick, raw);
      const std::optional<InputEvent::Kind> kind = clicks_.Press(NowMs(), raw.x, raw.y);
      if (!kind) return std::nullopt;
      return Pointer(*kind, raw);
    }
    case RawEvent::kUp: {
      if (raw.sent != 0) return std::nullopt;
      const std::optional<InputEvent::Kind> kind = clicks_.Release();
      if (!kind) return std::nullopt;
      return Pointer(*kind, raw);
    }
    case RawEvent::kResize: {
      screen_size_ = {std::max(1, raw.x), std::max(1, raw.y)};
      screen_.surface().Reset(screen_size_.w, screen_size_.h, kDesktopColor);
      ResizeCanvas(screen_size_.w, screen_size_.h);
      PlaceAgain();
      screen_changed_ = true;
      dirty_ = {0, 0, screen_size_.w, screen_size_.h};
      InputEvent event;
      event.kind = InputEvent::Kind::kScreenChanged;
      return event;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace ui::web
