// The layer's drawing done by the X server. ServerCanvas holds what every drawable of one
// connection shares: the drawing contexts, the bitmaps uploaded as pixmaps (once each, found again
// by their id) and the glyph masks uploaded as 1-bit pixmaps. ServerTarget is the DrawTarget of
// one drawable (a window's client area): fills are server fills, block transfers are CopyArea with
// GXcopy or GXor, text is the layer's glyph masks as clip masks of a fill. The host keeps no copy
// of any window's pixels; only pictures and glyphs travel, once.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "ui/layer/draw_target.h"
#include "ui/kit/upload_cache.h"
#include "ui/hosts/x11/x11_pixels.h"

namespace ui::x11 {

class ServerCanvas {
 public:
  // depth and format: of the visual every target of ours uses; `any` is a drawable on the screen.
  ServerCanvas(xcb_connection_t* conn, const xcb_setup_t* setup, xcb_drawable_t any, std::uint8_t depth,
               const PixelFormat& format);
  ~ServerCanvas();
  ServerCanvas(const ServerCanvas&) = delete;
  ServerCanvas& operator=(const ServerCanvas&) = delete;

  void Fill(xcb_drawable_t d, const Rect& r, Color c);
  void Copy(xcb_drawable_t src, xcb_drawable_t dst, int sx, int sy, int dx, int dy, int w, int h,
            RasterOp op);
  // The bitmap as a pixmap of our depth, uploaded on first use.
  xcb_pixmap_t PixmapOf(const Bitmap& bitmap);
  void Glyphs(xcb_drawable_t d, Size extent, const GlyphRun& run);
  void Points(xcb_drawable_t d, const std::vector<xcb_point_t>& points, Color c);
  // Sends w x h pixels of `src` at (sx, sy) to (dx, dy) of d, a strip at a time.
  void PutPixels(xcb_drawable_t d, int dx, int dy, int w, int h, const Surface& src, int sx, int sy);
  std::uint32_t PixelOf(Color c) const { return PixelValue(format_, c); }

 private:
  void UseGc(std::uint32_t function, std::uint32_t foreground);
  xcb_pixmap_t GlyphPixmap(const GlyphMask& mask);

  xcb_connection_t* conn_;
  const xcb_setup_t* setup_;
  xcb_drawable_t screen_drawable_;  // for making pixmaps on the right screen
  std::uint8_t depth_;
  PixelFormat format_;
  xcb_gcontext_t gc_ = XCB_NONE;  // fills and copies: function and foreground cached
  std::uint32_t gc_function_ = XCB_GX_COPY;
  std::uint32_t gc_foreground_ = 0;
  xcb_gcontext_t glyph_gc_ = XCB_NONE;  // fills through a glyph's clip mask
  xcb_gcontext_t mask_gc_ = XCB_NONE;   // uploads into 1-bit pixmaps
  UploadCache<xcb_pixmap_t> bitmaps_;
  UploadCache<xcb_pixmap_t> glyphs_;
};

class ServerTarget final : public DrawTarget {
 public:
  ServerTarget(ServerCanvas& canvas, xcb_drawable_t drawable, Size extent)
      : canvas_(canvas), drawable_(drawable), extent_(extent) {}

  void SetExtent(Size extent) { extent_ = extent; }
  xcb_drawable_t drawable() const { return drawable_; }

  Size Extent() const override { return extent_; }
  void FillRect(const Rect& r, Color color) override;
  void TransferBitmap(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy, RasterOp op) override;
  void TransferTarget(int dx, int dy, int w, int h, const DrawTarget& src, int sx, int sy,
                      RasterOp op) override;
  void DrawGlyphs(const GlyphRun& run) override;
  void DrawDottedFrame(const Rect& r, const Rect& clip, Color color) override;

 private:
  // A w x h block at (sx, sy) of `src`, a source of `source` size, to (dx, dy), as the layer plans
  // it (ui/kit/block_transfer.h): the part with source pixels copied, the rest black under a copy.
  void TransferFrom(xcb_drawable_t src, Size source, int dx, int dy, int w, int h, int sx, int sy,
                    RasterOp op);

  ServerCanvas& canvas_;
  xcb_drawable_t drawable_;
  Size extent_;
};

// What WindowTarget gives for a window that is gone: it has no pixels, so nothing is drawn.
class NoTarget final : public DrawTarget {
 public:
  Size Extent() const override { return {}; }
  void FillRect(const Rect&, Color) override {}
  void TransferBitmap(int, int, int, int, const Bitmap&, int, int, RasterOp) override {}
  void TransferTarget(int, int, int, int, const DrawTarget&, int, int, RasterOp) override {}
};

}  // namespace ui::x11
