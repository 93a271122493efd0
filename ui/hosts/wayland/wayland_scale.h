// How an output's real pixels carry the program's. At a whole scale N (wl_output's) each design
// pixel is N x N pixels and the program sees the output's logical size, as the compositor means
// it. At a fractional scale (the mode's size is not the logical size times a whole number: sway's
// or KWin's 1.5) a buffer of the logical size would be stretched by the compositor and blurred,
// so where it offers wp_viewporter the buffer is the output's real size, shown over its logical
// size, and the design pixels are drawn in it by a whole factor: the nearest to the scale, halves
// going down, as on Windows (1.5 draws each pixel once, 1.75 as 2 x 2); the program then sees
// the real size divided by that factor, and what the division leaves over (less than the factor,
// at the right and bottom edges) stays black. Where the real size is no whole number of logical
// pixels at that scale (1366 x 768 at 1.5), the compositor's logical size falls short of the
// output by a fraction of a pixel, which would leave the last column uncovered: the surface is
// then asked for the next logical size that covers it and that the compositor draws over a whole
// number of pixels, its buffer that many pixels, and what goes past the output's edge is never
// seen. Pure, tested as a table.
#pragma once

#include "ui/geometry.h"

namespace ui::wayland {

struct OutputPixels {
  Rect design;              // the output in the program's pixels
  int factor = 1;           // buffer pixels per design pixel, each way
  bool viewport = false;    // a buffer of `pixels`, shown over `surface` through a viewport
  Size pixels;              // the buffer's size
  Size surface;             // with a viewport: the surface's size in logical pixels
  bool beyond = false;      // the surface is larger than the output's logical size (see above)
};

// logical: the output's logical rectangle; mode: its current mode (0 x 0 when unknown); scale:
// wl_output's whole scale; viewporter: whether the compositor offers wp_viewporter.
inline OutputPixels PixelsOf(const Rect& logical, Size mode, int scale, bool viewporter) {
  OutputPixels out;
  out.factor = scale < 1 ? 1 : scale;
  out.design = logical;
  out.pixels = {logical.w * out.factor, logical.h * out.factor};
  // A rotated output's mode is given before its rotation.
  if (mode.w > 0 && mode.h > 0 && (mode.w > mode.h) != (logical.w > logical.h) && mode.w != mode.h) {
    mode = {mode.h, mode.w};
  }
  if (!viewporter || logical.w <= 0 || logical.h <= 0 || mode.w <= 0 || mode.h <= 0 ||
      (mode.w == out.pixels.w && mode.h == out.pixels.h)) {
    return out;
  }
  // The scale in 120ths, as the compositors count it; the factor rounds it to the nearest whole.
  const long long scale120 = (static_cast<long long>(mode.w) * 120 + logical.w / 2) / logical.w;
  const int factor = static_cast<int>(scale120 + 59) / 120;
  out.factor = factor < 1 ? 1 : factor;
  out.viewport = true;
  out.pixels = mode;
  out.surface = {logical.w, logical.h};
  // The logical size that covers the whole mode and that the compositor draws over a whole
  // number of pixels (at 1.5 an even one): only then does each buffer pixel land on one pixel.
  const auto covering = [&](int px) {
    long long lg = (px * 120LL + scale120 - 1) / scale120;
    for (int step = 0; step < 120 && lg * scale120 % 120 != 0; ++step) ++lg;
    return static_cast<int>(lg);
  };
  const auto drawn = [&](int lg) { return static_cast<int>(lg * scale120 / 120); };
  const Size cover{covering(mode.w), covering(mode.h)};
  if (!(Size{drawn(logical.w), drawn(logical.h)} == mode)) {
    out.surface = cover;
    out.pixels = {drawn(cover.w), drawn(cover.h)};
    out.beyond = true;
  }
  const auto to_design = [&](int v) {
    const long long num = static_cast<long long>(v) * scale120;
    const long long den = 120LL * out.factor;
    return static_cast<int>(num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den));
  };
  out.design = {to_design(logical.x), to_design(logical.y), mode.w / out.factor, mode.h / out.factor};
  return out;
}

}  // namespace ui::wayland
