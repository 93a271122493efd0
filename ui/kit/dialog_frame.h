// The window frames of the hosts that draw their windows themselves (the simulation's
// screenshots, the web page's canvas): what a window manager would draw around the program's
// dialog windows, in the classic 3.x look.
#pragma once

#include <string_view>

#include "ui/layer/draw_target.h"
#include "ui/layer/text.h"

namespace ui {

// The fixed dialog frame and title bar of a window whose outer rectangle is `outer` (screen
// coordinates on `screen`); the client area inside is left untouched.
void DrawDialogFrame(DrawTarget& screen, TextRenderer& text, const Rect& outer, std::string_view title,
                     bool active);

}  // namespace ui
