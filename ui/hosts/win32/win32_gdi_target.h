// The Windows host's drawing target: the layer's drawing done with GDI straight onto a window's
// device context, each of the program's pixels as scale x scale device pixels. Pictures are DIB
// sections and glyphs monochrome bitmaps, made once per id and kept in a small cache that all of
// a host's windows share; stamps go on by BitBlt with SRCPAINT. Nothing keeps a copy of what a
// window shows: the system keeps the pixels, and asks for a repaint when they are lost.
#pragma once

#include <cstdint>

#include "ui/layer/draw_target.h"
#include "ui/kit/upload_cache.h"
#include "ui/hosts/win32/win32_api.h"

namespace ui::win32 {

// GDI objects made from the layer's bitmaps and glyph masks, found again by their ids, in the
// layer's bounded cache (ui/kit/upload_cache.h): pictures are immutable, but new ones are made whenever
// the program draws into a picture box.
class GdiCache {
 public:
  GdiCache();
  ~GdiCache();
  GdiCache(const GdiCache&) = delete;
  GdiCache& operator=(const GdiCache&) = delete;

  // The bitmap's pixels at `scale` as a DIB section, selected into the cache's memory DC, which
  // is returned (valid until the next call).
  HDC Select(const Bitmap& bitmap, int scale);
  // The glyph's ink as a monochrome bitmap at `scale` (ink = 1), selected likewise.
  HDC Select(const GlyphMask& glyph, int scale);

  // How many pictures, and how many glyphs, are kept at most.
  static constexpr std::size_t kMaxBitmaps = 256;
  static constexpr std::size_t kMaxGlyphs = 1024;

 private:
  HDC SelectMade(UploadCache<HBITMAP>& cache, std::uint64_t id, HBITMAP made);
  void Release(HBITMAP bitmap);

  HDC dc_ = nullptr;
  HGDIOBJ original_ = nullptr;
  UploadCache<HBITMAP> bitmaps_;
  UploadCache<HBITMAP> glyphs_;
};

class GdiTarget final : public DrawTarget {
 public:
  // Draws on the window's own device context (its class has CS_OWNDC), clipped to `extent`.
  GdiTarget(::HWND hwnd, Size extent, int scale, GdiCache& cache);

  void Resize(Size extent) { extent_ = extent; }

  Size Extent() const override { return extent_; }
  void FillRect(const Rect& r, Color color) override;
  void TransferBitmap(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy,
                      RasterOp op) override;
  void TransferTarget(int dx, int dy, int w, int h, const DrawTarget& src, int sx, int sy,
                      RasterOp op) override;
  void DrawGlyphs(const GlyphRun& run) override;

 private:
  RECT Device(const Rect& r) const;
  void Fill(const Rect& clipped, Color color);
  // A w x h transfer from (sx, sy) of a source of `source` size to (dx, dy), as the layer plans
  // it (ui/kit/block_transfer.h).
  void Transfer(int dx, int dy, int w, int h, Size source, int sx, int sy, RasterOp op, HDC from);

  HDC dc_;
  Size extent_;
  int scale_;
  GdiCache& cache_;
};

}  // namespace ui::win32
