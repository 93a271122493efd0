// The double-click rule every host applies to its button presses and releases: the second press of
// a double click is the double click and its release makes no click; any other release is a click,
// and a third press starts over. Hosts whose system counts the presses (a click count, Windows'
// double-click message) say which press is a second one; the others let the rule decide it from the
// time and place of the presses, with Windows 3.x's defaults.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "ui/layer/host.h"

namespace ui {

class DoubleClickRule {
 public:
  static constexpr std::int64_t kIntervalMs = 500;  // between the two presses, at most
  static constexpr int kSlopPx = 2;                 // how far the second press may be from the first

  // A button went down at screen point (x, y) at time t_ms; `second` is the system's word on whether
  // this is the second press of a double click (nullopt: the rule decides). Returns kDblClick when
  // this press is the double click; other presses make no event.
  std::optional<InputEvent::Kind> Press(std::int64_t t_ms, int x, int y, std::optional<bool> second = {}) {
    const bool is_second =
        second ? *second
               : pressed_once_ && t_ms - first_ms_ <= kIntervalMs && std::abs(x - first_x_) <= kSlopPx &&
                     std::abs(y - first_y_) <= kSlopPx;
    swallow_release_ = is_second;
    pressed_once_ = !is_second;
    first_ms_ = t_ms;
    first_x_ = x;
    first_y_ = y;
    if (is_second) return InputEvent::Kind::kDblClick;
    return std::nullopt;
  }

  // The button went up: a click, unless its press was the double click.
  std::optional<InputEvent::Kind> Release() {
    if (swallow_release_) {
      swallow_release_ = false;
      return std::nullopt;
    }
    return InputEvent::Kind::kClick;
  }

 private:
  bool pressed_once_ = false;   // a first press waits for its second
  bool swallow_release_ = false;
  std::int64_t first_ms_ = 0;
  int first_x_ = 0;
  int first_y_ = 0;
};

}  // namespace ui
