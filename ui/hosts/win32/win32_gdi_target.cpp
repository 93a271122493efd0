// GDI drawing for the Windows host; see win32_gdi_target.h. Every call clips to the target in the
// program's pixels first, exactly as the memory target does, and only then scales to the device.
#include "ui/hosts/win32/win32_gdi_target.h"

#include <vector>

#include "ui/kit/block_transfer.h"

namespace ui::win32 {
namespace {

// D xor (S and (P xor D)): the brush where the source is 1, the destination where it is 0.
constexpr DWORD kBrushWhereSource = 0x00E20746;

COLORREF ToColorRef(Color c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

HBITMAP MakeDib(const Surface& pixels, int scale) {
  const int w = pixels.Width() * scale, h = pixels.Height() * scale;
  if (w <= 0 || h <= 0) return nullptr;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top-down, like the surface
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib == nullptr) return nullptr;
  // 0x00RRGGBB in native 32-bit words is exactly a 32-bit DIB's pixel.
  auto* out = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < h; ++y) {
    const Color* row = pixels.Row(y / scale);
    for (int x = 0; x < w; ++x) *out++ = row[x / scale];
  }
  return dib;
}

HBITMAP MakeMono(const GlyphMask& glyph, int scale) {
  const int w = glyph.width * scale, h = glyph.rows * scale;
  if (w <= 0 || h <= 0) return nullptr;
  const int stride = (w + 15) / 16 * 2;  // rows of whole 16-bit words
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * h, 0);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* ink = glyph.ink.data() + static_cast<std::size_t>(y / scale) * glyph.width;
    for (int x = 0; x < w; ++x) {
      if (ink[x / scale] != 0) {
        bits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return CreateBitmap(w, h, 1, 1, bits.data());
}

}  // namespace

GdiCache::GdiCache()
    : dc_(CreateCompatibleDC(nullptr)),
      bitmaps_(kMaxBitmaps, [this](HBITMAP b) { Release(b); }),
      glyphs_(kMaxGlyphs, [this](HBITMAP b) { Release(b); }) {
  if (dc_ != nullptr) original_ = GetCurrentObject(dc_, OBJ_BITMAP);
}

// The caches release what they hold after this, with no DC left to select out of.
GdiCache::~GdiCache() {
  if (dc_ != nullptr) {
    SelectObject(dc_, original_);
    DeleteDC(dc_);
    dc_ = nullptr;
  }
}

// Nothing may be deleted while it is selected.
void GdiCache::Release(HBITMAP bitmap) {
  if (dc_ != nullptr) SelectObject(dc_, original_);
  DeleteObject(bitmap);
}

HDC GdiCache::SelectMade(UploadCache<HBITMAP>& cache, std::uint64_t id, HBITMAP made) {
  if (made == nullptr) return nullptr;
  cache.Add(id, made);
  SelectObject(dc_, made);
  return dc_;
}

HDC GdiCache::Select(const Bitmap& bitmap, int scale) {
  if (const auto known = bitmaps_.Find(bitmap.id)) {
    SelectObject(dc_, *known);
    return dc_;
  }
  return SelectMade(bitmaps_, bitmap.id, MakeDib(bitmap.pixels, scale));
}

HDC GdiCache::Select(const GlyphMask& glyph, int scale) {
  if (const auto known = glyphs_.Find(glyph.id)) {
    SelectObject(dc_, *known);
    return dc_;
  }
  return SelectMade(glyphs_, glyph.id, MakeMono(glyph, scale));
}

GdiTarget::GdiTarget(::HWND hwnd, Size extent, int scale, GdiCache& cache)
    : dc_(GetDC(hwnd)), extent_(extent), scale_(scale), cache_(cache) {
  // The window's own DC keeps these for good: fills and glyphs take the DC brush's colour, and a
  // monochrome glyph's 1 bits come out as all ones (white) for the glyph ROP.
  SelectObject(dc_, GetStockObject(DC_BRUSH));
  SetBkColor(dc_, RGB(255, 255, 255));
  SetTextColor(dc_, RGB(0, 0, 0));
}

RECT GdiTarget::Device(const Rect& r) const {
  return RECT{r.x * scale_, r.y * scale_, (r.x + r.w) * scale_, (r.y + r.h) * scale_};
}

void GdiTarget::Fill(const Rect& clipped, Color color) {
  if (clipped.Empty()) return;
  SetDCBrushColor(dc_, ToColorRef(color));
  const RECT d = Device(clipped);
  PatBlt(dc_, d.left, d.top, d.right - d.left, d.bottom - d.top, PATCOPY);
}

void GdiTarget::FillRect(const Rect& r, Color color) {
  Fill(r.Intersect({0, 0, extent_.w, extent_.h}), color);
}

void GdiTarget::Transfer(int dx, int dy, int w, int h, Size source, int sx, int sy, RasterOp op, HDC from) {
  const BlockTransfer plan = PlanBlockTransfer(dx, dy, w, h, extent_, source, sx, sy, op);
  if (!plan.to.Empty() && from != nullptr) {
    const RECT d = Device(plan.to);
    BitBlt(dc_, d.left, d.top, d.right - d.left, d.bottom - d.top, from, plan.from_x * scale_,
           plan.from_y * scale_, op == RasterOp::kSrcPaint ? SRCPAINT : SRCCOPY);
  }
  for (const Rect& band : plan.black) Fill(band, 0);
}

void GdiTarget::TransferBitmap(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy, RasterOp op) {
  const Size source{src.pixels.Width(), src.pixels.Height()};
  Transfer(dx, dy, w, h, source, sx, sy, op, cache_.Select(src, scale_));
}

// Only another window of this host can be read; GDI copies an overlapping block within one
// window as it was before.
void GdiTarget::TransferTarget(int dx, int dy, int w, int h, const DrawTarget& src, int sx, int sy,
                               RasterOp op) {
  const GdiTarget& from = SourceOfKind<GdiTarget>(src, "GDI");
  Transfer(dx, dy, w, h, from.extent_, sx, sy, op, from.dc_);
}

void GdiTarget::DrawGlyphs(const GlyphRun& run) {
  const Rect area = run.clip.Intersect({0, 0, extent_.w, extent_.h});
  if (area.Empty()) return;
  SetDCBrushColor(dc_, ToColorRef(run.color));
  for (const PlacedGlyph& g : run.glyphs) {
    const GlyphMask& m = *g.mask;
    const Rect ink = Rect{g.x, g.y, m.width, m.rows}.Intersect(area);
    if (ink.Empty()) continue;
    HDC mono = cache_.Select(m, scale_);
    if (mono == nullptr) continue;
    const RECT d = Device(ink);
    BitBlt(dc_, d.left, d.top, d.right - d.left, d.bottom - d.top, mono, (ink.x - g.x) * scale_,
           (ink.y - g.y) * scale_, kBrushWhereSource);
  }
}

}  // namespace ui::win32
