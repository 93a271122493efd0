// How the layer draws controls in the look of a classic 3.x-era dialog, through a drawing target.
// Pure drawing; no window or control state lives here. (Window frames are the window system's, and
// drawn by the hosts that draw their own: ui/kit/dialog_frame.h.)
#pragma once

#include <string>
#include <string_view>

#include "ui/layer/draw_target.h"
#include "ui/geometry.h"
#include "ui/layer/text.h"

namespace ui {

// A fixed dialog frame: border on every side and a title bar above the client area.
inline constexpr int kDialogBorderPx = 4;
inline constexpr int kDialogCaptionPx = 20;

// Splits "&OK" into "OK" and the byte index of the access key (-1 when there is none); "&&" is a
// literal ampersand.
struct AccessText {
  std::string text;
  int underline_index = -1;
  char access_key = 0;  // upper-case letter or digit, 0 when none
};
AccessText ParseAccessText(std::string_view caption);

// A push button: black outline, raised bevel, centred caption with its access key underlined, and a
// dotted focus mark around the caption when focused.
void DrawPushButton(DrawTarget& dst, TextRenderer& text, const Rect& r, std::string_view caption,
                    const FontSpec& font, bool focused);

// A label or display-only text box: optional background, text left-aligned or centred in r.
void DrawTextBox(DrawTarget& dst, TextRenderer& text, const Rect& r, std::string_view content,
                 const FontSpec& font, Color fore, const Color* back, bool centred);

}  // namespace ui
