// Server-side drawing: every call is one or a few X requests, sent when the loop flushes.
#include "ui/hosts/x11/x11_draw.h"

#include <algorithm>
#include <vector>

#include "ui/kit/block_transfer.h"
#include "ui/layer/dotted_frame.h"

namespace ui::x11 {
namespace {

// Strips of at most this many bytes per PutImage: an upload is converted a strip at a time, so
// the host never holds more than one strip of pixels.
constexpr std::size_t kStripBytes = 64 * 1024;
// More than the program's pictures and glyphs together; a bound, not a working size.
constexpr std::size_t kMaxBitmaps = 256;
constexpr std::size_t kMaxGlyphs = 1024;

xcb_rectangle_t XRect(const Rect& r) {
  return {static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(r.y), static_cast<std::uint16_t>(r.w),
          static_cast<std::uint16_t>(r.h)};
}

// X coordinates are 16-bit: everything drawn is clipped to what a drawable can hold first.
constexpr Rect kCoordinateSpace{-32768, -32768, 65535, 65535};

}  // namespace

ServerCanvas::ServerCanvas(xcb_connection_t* conn, const xcb_setup_t* setup, xcb_drawable_t any,
                           std::uint8_t depth, const PixelFormat& format)
    : conn_(conn), setup_(setup), screen_drawable_(any), depth_(depth), format_(format),
      bitmaps_(kMaxBitmaps, [conn](xcb_pixmap_t p) { xcb_free_pixmap(conn, p); }),
      glyphs_(kMaxGlyphs, [conn](xcb_pixmap_t p) { xcb_free_pixmap(conn, p); }) {
  // The contexts are made on pixmaps of their depths, since no window of ours may exist yet and
  // the root's depth may differ from ours.
  const xcb_pixmap_t scratch = xcb_generate_id(conn_);
  xcb_create_pixmap(conn_, depth_, scratch, any, 1, 1);
  // No GraphicsExpose or NoExpose events: every block copy would otherwise wake the loop.
  const std::uint32_t no_exposures[] = {0};
  gc_ = xcb_generate_id(conn_);
  xcb_create_gc(conn_, gc_, scratch, XCB_GC_GRAPHICS_EXPOSURES, no_exposures);
  glyph_gc_ = xcb_generate_id(conn_);
  xcb_create_gc(conn_, glyph_gc_, scratch, XCB_GC_GRAPHICS_EXPOSURES, no_exposures);
  xcb_free_pixmap(conn_, scratch);
  const xcb_pixmap_t bits = xcb_generate_id(conn_);
  xcb_create_pixmap(conn_, 1, bits, any, 1, 1);
  mask_gc_ = xcb_generate_id(conn_);
  xcb_create_gc(conn_, mask_gc_, bits, XCB_GC_GRAPHICS_EXPOSURES, no_exposures);
  xcb_free_pixmap(conn_, bits);
}

ServerCanvas::~ServerCanvas() {
  xcb_free_gc(conn_, gc_);
  xcb_free_gc(conn_, glyph_gc_);
  xcb_free_gc(conn_, mask_gc_);
}

[[gnu::hot]] void ServerCanvas::UseGc(std::uint32_t function, std::uint32_t foreground) {
  if (function == gc_function_ && foreground == gc_foreground_) return;
  const std::uint32_t values[] = {function, foreground};
  xcb_change_gc(conn_, gc_, XCB_GC_FUNCTION | XCB_GC_FOREGROUND, values);
  gc_function_ = function;
  gc_foreground_ = foreground;
}

void ServerCanvas::Fill(xcb_drawable_t d, const Rect& r, Color c) {
  const Rect area = r.Intersect(kCoordinateSpace);
  if (area.Empty()) return;
  UseGc(XCB_GX_COPY, PixelOf(c));
  const xcb_rectangle_t rect = XRect(area);
  xcb_poly_fill_rectangle(conn_, d, gc_, 1, &rect);
}

[[gnu::hot]] void ServerCanvas::Copy(xcb_drawable_t src, xcb_drawable_t dst, int sx, int sy, int dx, int dy, int w,
                                     int h, RasterOp op) {
  if (w <= 0 || h <= 0) return;
  UseGc(op == RasterOp::kSrcPaint ? XCB_GX_OR : XCB_GX_COPY, gc_foreground_);
  xcb_copy_area(conn_, src, dst, gc_, static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy),
                static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy), static_cast<std::uint16_t>(w),
                static_cast<std::uint16_t>(h));
}

void ServerCanvas::PutPixels(xcb_drawable_t d, int dx, int dy, int w, int h, const Surface& src, int sx,
                             int sy) {
  if (w <= 0 || h <= 0) return;
  UseGc(XCB_GX_COPY, gc_foreground_);
  const std::size_t row_bytes = format_.RowBytes(w);
  const int rows_per_strip = static_cast<int>(std::max<std::size_t>(1, kStripBytes / row_bytes));
  std::vector<std::uint8_t> strip(row_bytes * static_cast<std::size_t>(std::min(rows_per_strip, h)));
  for (int y = 0; y < h; y += rows_per_strip) {
    const int rows = std::min(rows_per_strip, h - y);
    for (int r = 0; r < rows; ++r) {
      ConvertRow(format_, src.Row(sy + y + r) + sx, w,
                 strip.data() + static_cast<std::size_t>(r) * row_bytes);
    }
    xcb_put_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, d, gc_, static_cast<std::uint16_t>(w),
                  static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(dx),
                  static_cast<std::int16_t>(dy + y), 0, depth_, static_cast<std::uint32_t>(row_bytes * rows),
                  strip.data());
  }
}

[[gnu::hot]] xcb_pixmap_t ServerCanvas::PixmapOf(const Bitmap& bitmap) {
  if (const auto known = bitmaps_.Find(bitmap.id)) return *known;
  const Surface& pixels = bitmap.pixels;
  const xcb_pixmap_t pixmap = xcb_generate_id(conn_);
  xcb_create_pixmap(conn_, depth_, pixmap, screen_drawable_,
                    static_cast<std::uint16_t>(std::max(1, pixels.Width())),
                    static_cast<std::uint16_t>(std::max(1, pixels.Height())));
  PutPixels(pixmap, 0, 0, pixels.Width(), pixels.Height(), pixels, 0, 0);
  bitmaps_.Add(bitmap.id, pixmap);
  return pixmap;
}

// A glyph's ink as a 1-bit pixmap, in the bit and byte order the server announced.
xcb_pixmap_t ServerCanvas::GlyphPixmap(const GlyphMask& mask) {
  if (const auto known = glyphs_.Find(mask.id)) return *known;
  int pad_bits = setup_->bitmap_format_scanline_pad;
  for (auto f = xcb_setup_pixmap_formats_iterator(setup_); f.rem > 0; xcb_format_next(&f)) {
    if (f.data->depth == 1) pad_bits = f.data->scanline_pad;
  }
  pad_bits = std::max(8, pad_bits);
  const std::size_t row_bytes =
      (static_cast<std::size_t>(mask.width) + pad_bits - 1) / pad_bits * pad_bits / 8;
  std::vector<std::uint8_t> bits(row_bytes * static_cast<std::size_t>(mask.rows), 0);
  const bool msb_bits = setup_->bitmap_format_bit_order == XCB_IMAGE_ORDER_MSB_FIRST;
  for (int y = 0; y < mask.rows; ++y) {
    for (int x = 0; x < mask.width; ++x) {
      if (mask.ink[static_cast<std::size_t>(y) * mask.width + x] == 0) continue;
      bits[y * row_bytes + x / 8] |= static_cast<std::uint8_t>(msb_bits ? 0x80 >> (x % 8) : 1 << (x % 8));
    }
  }
  // Where the byte order differs from the bit order, the bytes of each scanline unit swap.
  const bool msb_bytes = setup_->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  const std::size_t unit = setup_->bitmap_format_scanline_unit / 8;
  if (msb_bits != msb_bytes && unit > 1 && row_bytes % unit == 0) {
    for (std::size_t i = 0; i + unit <= bits.size(); i += unit)
      std::reverse(bits.begin() + i, bits.begin() + i + unit);
  }
  const xcb_pixmap_t pixmap = xcb_generate_id(conn_);
  const int w = std::max(1, mask.width), h = std::max(1, mask.rows);
  xcb_create_pixmap(conn_, 1, pixmap, screen_drawable_, static_cast<std::uint16_t>(w),
                    static_cast<std::uint16_t>(h));
  if (mask.width > 0 && mask.rows > 0) {
    xcb_put_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, mask_gc_, static_cast<std::uint16_t>(mask.width),
                  static_cast<std::uint16_t>(mask.rows), 0, 0, 0, 1, static_cast<std::uint32_t>(bits.size()),
                  bits.data());
  }
  glyphs_.Add(mask.id, pixmap);
  return pixmap;
}

// Each glyph is one fill of its box (inside the run's clip) through its mask as the clip mask.
void ServerCanvas::Glyphs(xcb_drawable_t d, Size extent, const GlyphRun& run) {
  const Rect clip = run.clip.Intersect({0, 0, extent.w, extent.h});
  if (clip.Empty()) return;
  const std::uint32_t foreground = PixelOf(run.color);
  for (const PlacedGlyph& g : run.glyphs) {
    if (g.mask == nullptr) continue;
    const Rect box = Rect{g.x, g.y, g.mask->width, g.mask->rows}.Intersect(clip);
    if (box.Empty()) continue;
    const std::uint32_t values[] = {foreground, static_cast<std::uint32_t>(g.x),
                                    static_cast<std::uint32_t>(g.y), GlyphPixmap(*g.mask)};
    xcb_change_gc(conn_, glyph_gc_,
                  XCB_GC_FOREGROUND | XCB_GC_CLIP_ORIGIN_X | XCB_GC_CLIP_ORIGIN_Y | XCB_GC_CLIP_MASK, values);
    const xcb_rectangle_t rect = XRect(box);
    xcb_poly_fill_rectangle(conn_, d, glyph_gc_, 1, &rect);
  }
}

void ServerCanvas::Points(xcb_drawable_t d, const std::vector<xcb_point_t>& points, Color c) {
  if (points.empty()) return;
  UseGc(XCB_GX_COPY, PixelOf(c));
  xcb_poly_point(conn_, XCB_COORD_MODE_ORIGIN, d, gc_, static_cast<std::uint32_t>(points.size()),
                 points.data());
}

void ServerTarget::FillRect(const Rect& r, Color color) {
  canvas_.Fill(drawable_, r.Intersect({0, 0, extent_.w, extent_.h}), color);
}

[[gnu::hot]] void ServerTarget::TransferFrom(xcb_drawable_t src, Size source, int dx, int dy, int w, int h, int sx,
                                             int sy, RasterOp op) {
  // Clipped to the destination by the plan, so that the 16-bit request fields always hold.
  const BlockTransfer plan = PlanBlockTransfer(dx, dy, w, h, extent_, source, sx, sy, op);
  if (!plan.to.Empty())
    canvas_.Copy(src, drawable_, plan.from_x, plan.from_y, plan.to.x, plan.to.y, plan.to.w, plan.to.h, op);
  for (const Rect& band : plan.black) {
    if (!band.Empty()) FillRect(band, 0);
  }
}

[[gnu::hot]] void ServerTarget::TransferBitmap(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy,
                                  RasterOp op) {
  const Size size{src.pixels.Width(), src.pixels.Height()};
  if (size.w <= 0 || size.h <= 0) {
    TransferFrom(XCB_NONE, size, dx, dy, w, h, sx, sy, op);  // all black
    return;
  }
  TransferFrom(canvas_.PixmapOf(src), size, dx, dy, w, h, sx, sy, op);
}

void ServerTarget::TransferTarget(int dx, int dy, int w, int h, const DrawTarget& src, int sx, int sy,
                                  RasterOp op) {
  if (dynamic_cast<const NoTarget*>(&src) != nullptr) return;  // a window that is gone
  const ServerTarget& server = SourceOfKind<ServerTarget>(src, "server");
  TransferFrom(server.drawable_, server.extent_, dx, dy, w, h, sx, sy, op);
}

void ServerTarget::DrawGlyphs(const GlyphRun& run) { canvas_.Glyphs(drawable_, extent_, run); }

// The same pixels as the memory target's mark, sent as one request of points.
void ServerTarget::DrawDottedFrame(const Rect& r, const Rect& clip, Color color) {
  std::vector<xcb_point_t> points;
  ForEachDottedFramePixel(r, clip.Intersect({0, 0, extent_.w, extent_.h}), [&](int x, int y) {
    points.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
  });
  canvas_.Points(drawable_, points, color);
}

}  // namespace ui::x11
