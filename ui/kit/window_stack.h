// The windows of a host that keeps them itself, in memory, and composes the screen from them the
// way a window manager would: the simulation (for its screenshots) and the web page (for its
// canvas). Each window is a memory target the layer draws into; the stack knows their order and
// draws the desktop, the frames and the clients of any part of the screen.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ui/layer/host.h"
#include "ui/layer/surface_target.h"

namespace ui {

class TextRenderer;

inline constexpr Color kDesktopColor = Rgb(0, 128, 128);

class WindowStack {
 public:
  struct Window {
    WindowLayout layout;
    bool visible = false;
    bool topmost = false;
    bool drawn = false;        // the layer has shown drawing in it
    std::uint64_t raised = 0;  // stacking stamp: higher is nearer the top among equals
    std::unique_ptr<SurfaceTarget> target;
  };

  // A new window on top, hidden, with a target of its client size; std::logic_error when the id
  // is taken.
  Window& Open(WindowId id, const WindowLayout& layout);
  // std::logic_error for an unknown window, here and in At.
  void Remove(WindowId id);
  Window& At(WindowId id);
  const Window& At(WindowId id) const;
  bool Exists(WindowId id) const { return windows_.count(id) != 0; }
  bool Visible(WindowId id) const;
  // A new client size loses the pixels (the layer draws the window anew).
  void SetLayout(WindowId id, const WindowLayout& layout);
  // Showing raises the window.
  void SetVisible(WindowId id, bool visible);
  void SetTopmost(WindowId id);
  void Raise(WindowId id) { At(id).raised = ++raise_counter_; }

  // Shown windows from bottom to top: message boxes above the program's windows, topmost ones
  // above the others, then by when they were raised.
  std::vector<WindowId> ZOrder() const;
  // The shown window whose outer rectangle holds the screen point, topmost first; kNoWindow for none.
  WindowId WindowAt(int x, int y) const;
  // The shown window drawn with an active title bar: a shown message box, else the shown
  // system-modal window, else the one shown or raised last; kNoWindow for none.
  WindowId Active(WindowId system_modal) const;

  // Draws the part `area` of the screen onto `screen`: the desktop, then every shown window
  // bottom to top with its frame (active as Active says) and its client pixels (white until it
  // has shown drawing, so the gap is visible). Nothing outside `area` is touched.
  void Compose(DrawTarget& screen, TextRenderer& text, WindowId system_modal, const Rect& area) const;

 private:
  std::map<WindowId, Window> windows_;
  std::uint64_t raise_counter_ = 0;
};

}  // namespace ui
