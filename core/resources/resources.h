// The program's images, compiled in from the XPM files beside this header. Each is a 32 x 32,
// 16-colour image with a transparent ground, decoded once on first use.
#pragma once

#include "ui/image.h"

namespace doodlix::res {

// The saver window's frame images 0 to 8 (what each shows is listed in resources.cpp).
const ui::Image& SaverFrame(int index);
// Three upright drawing sticks side by side.
const ui::Image& SaverIcon();
// The about window's emblem frames 0 to 8.
const ui::Image& AboutFrame(int index);
// A yellow smiling face on grey, shown while the emblem is stopped.
const ui::Image& Smiley();
const ui::Image& AboutIcon();

}  // namespace doodlix::res
