// The font a control's text is drawn in, as a form's design names it.
#pragma once

namespace ui {

struct FontSpec {
  int pixel_height = 11;  // em size in pixels (8.25 pt at 96 dpi is 11, 9.75 pt is 13)
  bool bold = true;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

}  // namespace ui
