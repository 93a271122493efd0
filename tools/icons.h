// The program's icons at every size a desktop or Windows asks for, made from its 32 x 32 XPM
// art without blending a single pixel, and their .ico and PNG encodings. Used by the build-time
// tool doodlix-make-icons (tools/make_icons.cpp) and tested on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/image.h"

namespace icons {

// The sizes in the Windows icon file: the small and large shell icons, the large-icons view and
// the Vista-and-later 256 px tile.
inline const std::vector<int> kIcoSizesPx = {16, 32, 48, 256};
// The sizes of the hicolor theme that menus, panels and launchers ask for.
inline const std::vector<int> kHicolorSizesPx = {16, 22, 24, 32, 48, 64, 128, 256};

// Halves the image (rounding odd sides up) so that it stays pixel art: every pixel of the result
// is one of the four pixels of its 2 x 2 block, never a mix. The block's most frequent colour
// wins (transparency counts as a colour); a tie goes to an opaque pixel over a transparent one, so
// that one-pixel lines do not vanish, and then to the darker colour, because the art draws its
// edges and shaded sides in the darker colour of each pair.
ui::Image HalveCrisp(const ui::Image& image);

// The icon of SIZE x SIZE pixels: the art at the largest whole multiple that fits, or halved
// (HalveCrisp) until it fits when it is larger than SIZE, centred on a transparent square.
ui::Image IconAtSize(const ui::Image& art, int size_px);

// A PNG of the image with 8-bit alpha (0 or 255). No time or other varying chunk is written, so
// the same image always gives the same bytes.
std::vector<std::uint8_t> EncodePng(const ui::Image& image);

// A Windows .ico holding the images in order. Images up to 128 px are stored as 32-bit bitmaps
// with the 1-bit mask older readers use; larger ones as PNG, as Windows expects for 256 px.
std::vector<std::uint8_t> EncodeIco(const std::vector<ui::Image>& images);

// Reads an XPM file (the C source form that core/resources/ holds) through the layer's own decoder,
// so that the icons have exactly the pixels the program draws.
ui::Image ReadXpmFile(const std::string& path);

}  // namespace icons
