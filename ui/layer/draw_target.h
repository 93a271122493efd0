// The one drawing interface of the layer: every pixel a window shows is drawn through a DrawTarget
// that the host implements on its own drawable (a memory surface, an X window, a GDI device
// context). The memory implementation (ui/layer/surface_target.h) is the reference the others match.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/geometry.h"
#include "ui/layer/surface.h"

namespace ui {

// An image the layer rendered once: its pixels never change, and no other bitmap of the run has
// its id, so a host may upload it once (a pixmap, a DIB section) and find it again by id.
struct Bitmap {
  std::uint64_t id = 0;
  Surface pixels;
};
using BitmapRef = std::shared_ptr<const Bitmap>;

// One glyph's ink as the layer's text renderer made it, once per font and character; the id stays
// the same for the whole run, so a host may keep uploaded glyphs by it.
struct GlyphMask {
  std::uint64_t id = 0;
  int width = 0;
  int rows = 0;
  std::vector<std::uint8_t> ink;  // width * rows, row by row, 1 where the glyph has ink
};

// A glyph mask placed with its top-left corner at (x, y) of the target.
struct PlacedGlyph {
  const GlyphMask* mask = nullptr;
  int x = 0;
  int y = 0;
};

// A run of glyphs drawn in one colour; nothing outside `clip` (target pixels) is drawn.
struct GlyphRun {
  std::vector<PlacedGlyph> glyphs;
  Color color = 0;
  Rect clip;
};

class DrawTarget {
 public:
  virtual ~DrawTarget() = default;

  // The size of the drawable in pixels.
  virtual Size Extent() const = 0;
  // Fills the rectangle with the colour, clipped to the target.
  virtual void FillRect(const Rect& r, Color color) = 0;
  // Transfers the w x h block at (sx, sy) of the bitmap to (dx, dy) by copy or OR, clipped to the
  // target; source pixels outside the bitmap count as black.
  virtual void TransferBitmap(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy,
                              RasterOp op) = 0;
  // The same from another target of the same host, or from this one (an overlapping block reads
  // the pixels as they were before).
  virtual void TransferTarget(int dx, int dy, int w, int h, const DrawTarget& src, int sx, int sy,
                              RasterOp op) = 0;
  // Sets every pixel where a glyph of the run has ink, inside the run's clip, to its colour.
  virtual void DrawGlyphs(const GlyphRun& run) = 0;
  // A dotted one-pixel outline just inside r (every other pixel, starting at its top-left
  // corner), inside clip: the focus mark of a control.
  virtual void DrawDottedFrame(const Rect& r, const Rect& clip, Color color) = 0;
};

}  // namespace ui
