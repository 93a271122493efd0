// The web host's windows, screen and clock: windows kept and composed in memory, the changed part
// put on the canvas before each wait.
#include "ui/hosts/web/web_host.h"

#include <algorithm>
#include <cmath>

#include "ui/layer/text.h"
#include "ui/kit/text_baked.h"

namespace ui::web {

WebHost::WebHost() : start_ms_(PageNowMs()), screen_size_(PageSize()) {
  screen_.surface().Reset(screen_size_.w, screen_size_.h, kDesktopColor);
  ResizeCanvas(screen_size_.w, screen_size_.h);
  dirty_ = {0, 0, screen_size_.w, screen_size_.h};
}

WebHost::~WebHost() { Close(); }

void WebHost::Close() {
  Flush();
  SetPageCursor(true, false);
}

std::int64_t WebHost::EpochMs() const { return std::llround(PageEpochMs() + start_ms_); }

std::int64_t WebHost::NowMs() { return static_cast<std::int64_t>(std::floor(now_ms_)); }

void WebHost::ReadClock() { now_ms_ = std::max(now_ms_, PageNowMs() - start_ms_); }

void WebHost::WaitForWork(std::optional<std::int64_t> deadline_ms) {
  Flush();
  screen_changed_ = false;
  ReadClock();
  // To the deadline exactly, not to the whole millisecond the clock shows.
  const double left = deadline_ms ? static_cast<double>(*deadline_ms) - now_ms_ : -1;
  if (!deadline_ms || left > 0) WaitForPage(left);
  ReadClock();
}

WindowLayout WebHost::Placed(const WindowLayout& layout, Size on) const {
  if (!layout.dialog_frame) return layout;
  const Rect& o = layout.outer;
  const auto place = [](int at, int size, int old_screen, int screen) {
    // The centre where it was in proportion, then the whole frame on the screen where it fits,
    // its top left corner where it does not.
    int p = old_screen == screen || old_screen <= 0
                ? at
                : static_cast<int>(std::lround((at + size / 2.0) * screen / old_screen - size / 2.0));
    p = std::min(p, screen - size);
    return std::max(p, 0);
  };
  const int dx = place(o.x, o.w, on.w, screen_size_.w) - o.x;
  const int dy = place(o.y, o.h, on.h, screen_size_.h) - o.y;
  WindowLayout placed = layout;
  placed.outer.x += dx;
  placed.outer.y += dy;
  placed.client.x += dx;
  placed.client.y += dy;
  return placed;
}

void WebHost::PlaceAgain() {
  for (const auto& [id, asked] : asked_) windows_.SetLayout(id, Placed(asked.layout, asked.screen));
}

bool WebHost::OpenWindow(WindowId id, const WindowLayout& layout) {
  asked_[id] = {layout, screen_size_};
  windows_.Open(id, Placed(layout, screen_size_));
  return true;
}

void WebHost::RemoveWindow(WindowId id) {
  const WindowStack::Window& w = windows_.At(id);
  if (w.visible) Dirty(w.layout.outer.Union(w.layout.client), true);
  windows_.Remove(id);
  asked_.erase(id);
  if (system_modal_ == id) system_modal_ = kNoWindow;
}

void WebHost::SetWindowLayout(WindowId id, const WindowLayout& layout) {
  const WindowStack::Window& w = windows_.At(id);
  Asked& asked = asked_[id];
  const Rect& was = asked.layout.outer;
  if (screen_changed_ && layout.outer.w == was.w && layout.outer.h == was.h) {
    // The layer keeping the window on the new screen: the host has placed it there already, from
    // where the program put it, which stays the place to follow.
    const int dx = was.x - layout.outer.x, dy = was.y - layout.outer.y;
    asked.layout = layout;
    asked.layout.outer.x += dx;
    asked.layout.outer.y += dy;
    asked.layout.client.x += dx;
    asked.layout.client.y += dy;
  } else {
    asked = {layout, screen_size_};
  }
  const WindowLayout placed = Placed(asked.layout, asked.screen);
  if (w.visible) Dirty(w.layout.outer.Union(w.layout.client).Union(placed.outer).Union(placed.client), true);
  windows_.SetLayout(id, placed);
}

void WebHost::SetWindowVisible(WindowId id, bool visible) {
  const WindowStack::Window& w = windows_.At(id);
  Dirty(w.layout.outer.Union(w.layout.client), true);
  windows_.SetVisible(id, visible);
}

void WebHost::SetTopmost(WindowId id) {
  const WindowStack::Window& w = windows_.At(id);
  if (w.visible) Dirty(w.layout.outer.Union(w.layout.client), true);
  windows_.SetTopmost(id);
}

void WebHost::SetSystemModal(WindowId id) {
  if (id != kNoWindow) {
    const WindowStack::Window& w = windows_.At(id);
    if (w.visible) Dirty(w.layout.outer.Union(w.layout.client), true);
    windows_.Raise(id);
  } else {
    Dirty({}, true);
  }
  system_modal_ = id;
}

void WebHost::ShowDrawn(WindowId id, const Rect& dirty) {
  if (dirty.Empty()) return;
  WindowStack::Window& w = windows_.At(id);
  const Rect& c = w.layout.client;
  // The first drawing replaces the white of a window that had shown none.
  const Rect part = w.drawn ? Rect{c.x + dirty.x, c.y + dirty.y, dirty.w, dirty.h}.Intersect(c) : c;
  w.drawn = true;
  if (w.visible) Dirty(part);
}

std::unique_ptr<GlyphSource> WebHost::MakeGlyphSource() { return baked::MakeGlyphSource(); }

void WebHost::SetCursorVisible(bool visible) {
  cursor_visible_ = visible;
  SetPageCursor(cursor_visible_, hourglass_);
}

void WebHost::SetPointerShape(PointerShape shape) {
  hourglass_ = shape == PointerShape::kHourglass;
  SetPageCursor(cursor_visible_, hourglass_);
}

bool WebHost::StartSound(const std::string& file, SoundOptions /*options*/) {
  // Only the file's own name counts: the page serves its sounds from one folder.
  const std::size_t slash = file.find_last_of("/\\");
  return PlayPageSound(slash == std::string::npos ? file : file.substr(slash + 1));
}

void WebHost::Dirty(const Rect& r, bool frames) {
  dirty_ = dirty_.Union(r);
  if (frames) {
    for (WindowId id : windows_.ZOrder()) {
      const WindowStack::Window& w = windows_.At(id);
      if (w.layout.dialog_frame) dirty_ = dirty_.Union(w.layout.outer);
    }
  }
  dirty_ = dirty_.Intersect({0, 0, screen_size_.w, screen_size_.h});
}

void WebHost::Flush() {
  if (dirty_.Empty()) return;
  if (!text_) text_ = std::make_unique<TextRenderer>(MakeGlyphSource());
  const Rect area = dirty_;
  dirty_ = {};
  windows_.Compose(screen_, *text_, system_modal_, area);
  // 0x00RRGGBB in memory order B, G, R, 0 becomes the canvas's R, G, B, A.
  rgba_.resize(static_cast<std::size_t>(area.w) * area.h * 4);
  std::uint8_t* out = rgba_.data();
  const Surface& s = screen_.surface();
  for (int y = area.y; y < area.y + area.h; ++y) {
    const Color* row = s.Row(y) + area.x;
    for (int x = 0; x < area.w; ++x) {
      const Color c = row[x];
      *out++ = static_cast<std::uint8_t>(c >> 16);
      *out++ = static_cast<std::uint8_t>(c >> 8);
      *out++ = static_cast<std::uint8_t>(c);
      *out++ = 255;
    }
  }
  PutPixels(rgba_.data(), area.x, area.y, area.w, area.h);
}

}  // namespace ui::web
