// The signs of the layer's own message boxes: 32 x 32 images in the classic style, one per icon.
#pragma once

#include "ui/layer/host.h"
#include "ui/image.h"

namespace ui {

// The image of the sign, or null for MessageIcon::kNone. Decoded once, on first use.
const Image* MessageIconImage(MessageIcon icon);

}  // namespace ui
