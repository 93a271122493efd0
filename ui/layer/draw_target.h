// The one drawing interface of the layer: every pixel a window shows is drawn through a DrawTarget
// that the host implements on its own drawable (a memory surface, an X window, a GDI device
// context). The memory implementation (ui/layer/surface_target.h) is the reference the others match.
// A host implements the basic calls; the others have defaults made from FillRect with the
// reference's pixels, which a host overrides only to be faster. So a new primitive is one default
// here (and the memory target's own version where it must be fast).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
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

  // ---- The basic calls, which every target implements.
  // The size of the drawable in pixels.
  virtual Size Extent() const = 0;
  // Fills the rectangle with the colour, clipped to the target.
  virtual void FillRect(const Rect& r, Color color) = 0;
  // Transfers the w x h block at (sx, sy) of the bitmap to (dx, dy) by copy or OR, clipped to the
  // target; source pixels outside the bitmap count as black.
  virtual void TransferBitmap(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy,
                              RasterOp op) = 0;
  // The same from another target of the same host, or from this one (an overlapping block reads
  // the pixels as they were before). A source of another kind is a logic error (SourceOfKind).
  virtual void TransferTarget(int dx, int dy, int w, int h, const DrawTarget& src, int sx, int sy,
                              RasterOp op) = 0;

  // ---- Made from the basic calls unless a target has a faster way.
  // Sets every pixel where a glyph of the run has ink, inside the run's clip, to its colour.
  virtual void DrawGlyphs(const GlyphRun& run);
  // A dotted one-pixel outline just inside r (every other pixel, starting at its top-left
  // corner), inside clip: the focus mark of a control.
  virtual void DrawDottedFrame(const Rect& r, const Rect& clip, Color color);
};

// The source of a TransferTarget onto a target of kind `Kind` (named `kind` in the message): a
// source of any other kind cannot be read there, and is a fault of the caller, not a block of
// nothing: every target a host hands the layer is of that host's kind.
template <typename Kind>
const Kind& SourceOfKind(const DrawTarget& src, const char* kind) {
  if (const auto* same = dynamic_cast<const Kind*>(&src)) return *same;
  throw std::logic_error(std::string("TransferTarget onto a ") + kind +
                         " target from a target of another kind, which it cannot read");
}

}  // namespace ui
