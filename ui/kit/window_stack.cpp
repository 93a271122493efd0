// The stacking and composing of the windows a host keeps in memory.
#include "ui/kit/window_stack.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "ui/layer/clip_target.h"
#include "ui/kit/dialog_frame.h"

namespace ui {

// Keeps the windows by id in one map and works out the stacking whenever it is asked for. Raising
// a window stamps it from a growing counter, ZOrder sorts the visible ones by role, topmost flag
// and stamp, WindowAt searches that order from the top, and Compose paints it from the bottom.
// Changes to an existing window go through At, which throws for an unknown id, while Visible just
// answers false.
WindowStack::Window& WindowStack::Open(WindowId id, const WindowLayout& layout) {
  if (Exists(id)) throw std::logic_error("the layer created window " + std::to_string(id) + " twice");
  Window& w = windows_[id];
  w.layout = layout;
  w.target = std::make_unique<SurfaceTarget>(std::max(0, layout.client.w), std::max(0, layout.client.h));
  Raise(id);
  return w;
}

void WindowStack::Remove(WindowId id) {
  // Called only for its throw: erase would silently accept an unknown id.
  At(id);
  windows_.erase(id);
}

WindowStack::Window& WindowStack::At(WindowId id) {
  const auto it = windows_.find(id);
  if (it == windows_.end())
    throw std::logic_error("the layer used window " + std::to_string(id) + ", which does not exist");
  return it->second;
}

// The cast is sound because the other At only searches with find, which never inserts.
const WindowStack::Window& WindowStack::At(WindowId id) const { return const_cast<WindowStack*>(this)->At(id); }

bool WindowStack::Visible(WindowId id) const {
  const auto it = windows_.find(id);
  return it != windows_.end() && it->second.visible;
}

void WindowStack::SetLayout(WindowId id, const WindowLayout& layout) {
  Window& w = At(id);
  w.layout = layout;
  const Size now = w.target->Extent();
  // Moving or retitling a window keeps its pixels; only a different client size resets the target.
  if (now.w != layout.client.w || now.h != layout.client.h)
    w.target->surface().Reset(std::max(0, layout.client.w), std::max(0, layout.client.h), 0);
}

void WindowStack::SetVisible(WindowId id, bool visible) {
  At(id).visible = visible;
  // Hiding leaves the stamp alone, but showing takes a new one, even for a window that was already
  // visible.
  if (visible) Raise(id);
}

void WindowStack::SetTopmost(WindowId id) {
  At(id).topmost = true;
  Raise(id);
}

std::vector<WindowId> WindowStack::ZOrder() const {
  std::vector<WindowId> order;
  for (const auto& [id, w] : windows_)
    if (w.visible) order.push_back(id);
  // Open stamps every window and each raise takes a new number, so no two compare equal. A plain
  // window stamped 7, a topmost one stamped 5 and a message box stamped 3 come out in that order,
  // the box on top.
  std::sort(order.begin(), order.end(), [&](WindowId a, WindowId b) {
    const Window& wa = windows_.at(a);
    const Window& wb = windows_.at(b);
    // A message box stays above the program's windows, topmost ones included, like its owner's
    // owned windows do.
    const bool box_a = wa.layout.role == WindowRole::kMessageBox, box_b = wb.layout.role == WindowRole::kMessageBox;
    if (box_a != box_b) return !box_a;
    if (wa.topmost != wb.topmost) return !wa.topmost;
    return wa.raised < wb.raised;
  });
  return order;
}

WindowId WindowStack::WindowAt(int x, int y) const {
  const std::vector<WindowId> order = ZOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (windows_.at(*it).layout.outer.Contains(x, y)) return *it;
  return kNoWindow;
}

WindowId WindowStack::Active(WindowId system_modal) const {
  for (const auto& [id, w] : windows_)
    if (w.visible && w.layout.role == WindowRole::kMessageBox) return id;
  if (Visible(system_modal)) return system_modal;
  WindowId best = kNoWindow;
  std::uint64_t best_stamp = 0;
  for (const auto& [id, w] : windows_) {
    // Only the stamp counts here, not the topmost flag, so a plain window raised last is active
    // even while a topmost one covers it. Stamps start at 1, so 0 loses to any shown window.
    if (w.visible && w.raised > best_stamp) {
      best = id;
      best_stamp = w.raised;
    }
  }
  return best;
}

void WindowStack::Compose(DrawTarget& screen, TextRenderer& text, WindowId system_modal, const Rect& area) const {
  ClipTarget dst(screen, area);
  const std::vector<WindowId> order = ZOrder();
  // Neither the desktop nor the windows under one whose client area covers all of `area` show
  // there: a tick of the full-screen saver composes its own pixels alone.
  std::size_t bottom = order.size();
  while (bottom > 0 && windows_.at(order[bottom - 1]).layout.client.Intersect(area) != area) --bottom;
  if (bottom == 0) {
    dst.FillRect(area, kDesktopColor);
  } else {
    // The loop stopped with the covering window at bottom - 1, so one step back makes it the first
    // one drawn. If order[2] of four covers the area, the loop ends at 3 and drawing starts at 2.
    --bottom;
  }
  const WindowId active = Active(system_modal);
  for (std::size_t i = bottom; i < order.size(); ++i) {
    const WindowId id = order[i];
    const Window& w = windows_.at(id);
    if (w.layout.outer.Intersect(area).Empty() && w.layout.client.Intersect(area).Empty()) continue;
    if (w.layout.dialog_frame) DrawDialogFrame(dst, text, w.layout.outer, w.layout.title, id == active);
    const Rect& c = w.layout.client;
    if (!w.drawn) {
      dst.FillRect(c, kWhite);
      continue;
    }
    dst.TransferTarget(c.x, c.y, c.w, c.h, *w.target, 0, 0, RasterOp::kSrcCopy);
  }
}

}  // namespace ui
