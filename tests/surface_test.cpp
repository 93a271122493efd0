// Checks Surface::Fill and Surface::Blit: every case runs against a plain per-pixel model of the
// operation over the whole destination (so a pixel written outside the block shows up), and the
// returned rectangle is compared with the value worked out by hand for that case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/layer/surface.h"

namespace ui {
namespace {

std::string Str(const Rect& r) {
  return "{" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
         std::to_string(r.h) + "}";
}

// A surface whose every pixel differs from the others and from black.
Surface Pattern(int w, int h, Color base) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.Set(x, y, base + static_cast<Color>(y * 256 + x * 4 + 1));
  return s;
}

// The first pixel where two surfaces differ, as text, or "" when they are equal.
std::string FirstDifference(const Surface& got, const Surface& want) {
  if (got.Width() != want.Width() || got.Height() != want.Height()) return "sizes differ";
  for (int y = 0; y < got.Height(); ++y)
    for (int x = 0; x < got.Width(); ++x)
      if (got.At(x, y) != want.At(x, y)) {
        return "pixel (" + std::to_string(x) + "," + std::to_string(y) + "): expected " +
               std::to_string(want.At(x, y)) + ", got " + std::to_string(got.At(x, y));
      }
  return "";
}

TEST(SurfaceTest, ConstructAndResetFillEveryPixel) {
  Surface s(3, 2, 0x123456);
  EXPECT_EQ(s.Bounds(), (Rect{0, 0, 3, 2}));
  for (Color c : s.Pixels()) EXPECT_EQ(c, 0x123456u);
  s.Reset(5, 4, 0xABCDEF);
  ASSERT_EQ(s.Pixels().size(), 20u);
  for (Color c : s.Pixels()) EXPECT_EQ(c, 0xABCDEFu);
  s.Reset(4, 4, 0);  // black within the old allocation's size
  for (Color c : s.Pixels()) EXPECT_EQ(c, 0u);
  s.Reset(0, 0, 0);
  EXPECT_TRUE(s.Bounds().Empty());
  EXPECT_THROW(Surface(-1, 4), std::invalid_argument);
  EXPECT_EQ(Surface(2, 2).AtOrBlack(-1, 0), 0u) << "reads outside give black";
}

TEST(SurfaceTest, FillIsClippedAtEveryEdge) {
  const std::vector<Rect> cases = {
      {2, 2, 3, 3},    {-2, 1, 4, 2},  {1, -3, 2, 5},  {6, 2, 10, 2}, {2, 5, 3, 10},
      {-5, -5, 20, 20}, {8, 0, 3, 3},  {0, 7, 3, 3},   {-3, 0, 3, 3}, {3, 3, -2, 2}, {3, 3, 2, 0},
  };
  for (const Rect& r : cases) {
    SCOPED_TRACE("fill " + Str(r));
    Surface got = Pattern(8, 7, 0x100000);
    Surface want = got;
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 8; ++x)
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) want.Set(x, y, 0xFF00FF);
    got.Fill(r, 0xFF00FF);
    EXPECT_EQ(FirstDifference(got, want), "");
  }
}

struct BlitCase {
  const char* name;
  int dx, dy, w, h, sx, sy;
  Rect copy_changed;   // what a SRCCOPY reports
  Rect paint_changed;  // what a SRCPAINT reports: only where the source lies
};

// Destination 10 x 8, source 6 x 5.
const std::vector<BlitCase> kBlitCases = {
    {"inside both", 2, 1, 3, 2, 1, 1, {2, 1, 3, 2}, {2, 1, 3, 2}},
    {"dest left edge", -2, 1, 4, 3, 0, 0, {0, 1, 2, 3}, {0, 1, 2, 3}},
    {"dest top edge", 1, -3, 3, 5, 0, 0, {1, 0, 3, 2}, {1, 0, 3, 2}},
    {"dest right edge", 8, 2, 5, 2, 0, 0, {8, 2, 2, 2}, {8, 2, 2, 2}},
    {"dest bottom edge", 1, 6, 2, 5, 0, 0, {1, 6, 2, 2}, {1, 6, 2, 2}},
    {"source left edge", 3, 2, 4, 2, -2, 0, {3, 2, 4, 2}, {5, 2, 2, 2}},
    {"source top edge", 3, 2, 2, 4, 0, -3, {3, 2, 2, 4}, {3, 5, 2, 1}},
    {"source right edge", 0, 0, 5, 2, 4, 0, {0, 0, 5, 2}, {0, 0, 2, 2}},
    {"source bottom edge", 0, 0, 2, 5, 0, 3, {0, 0, 2, 5}, {0, 0, 2, 2}},
    {"source wholly outside", 1, 1, 3, 3, 20, 20, {1, 1, 3, 3}, {}},
    {"larger than both", -1, -1, 12, 10, -1, -1, {0, 0, 10, 8}, {0, 0, 6, 5}},
    {"dest wholly outside", 11, 0, 3, 3, 0, 0, {}, {}},
    {"negative width", 2, 2, -3, 2, 0, 0, {}, {}},
    {"zero height", 2, 2, 3, 0, 0, 0, {}, {}},
};

TEST(SurfaceTest, BlitMatchesPerPixelModelAndReportsChangedRect) {
  const Surface src = Pattern(6, 5, 0x00A000);
  for (const BlitCase& c : kBlitCases) {
    for (RasterOp op : {RasterOp::kSrcCopy, RasterOp::kSrcPaint}) {
      const bool copy = op == RasterOp::kSrcCopy;
      SCOPED_TRACE(std::string(c.name) + (copy ? " SRCCOPY" : " SRCPAINT"));
      Surface got = Pattern(10, 8, 0x030000);
      Surface want = got;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
          if (x < c.dx || y < c.dy || x >= c.dx + c.w || y >= c.dy + c.h) continue;
          const Color s = src.AtOrBlack(c.sx + x - c.dx, c.sy + y - c.dy);
          want.Set(x, y, copy ? s : (want.At(x, y) | s));
        }
      const Rect changed = got.Blit(c.dx, c.dy, c.w, c.h, src, c.sx, c.sy, op);
      EXPECT_EQ(FirstDifference(got, want), "");
      const Rect expected = copy ? c.copy_changed : c.paint_changed;
      EXPECT_EQ(changed, expected) << "expected " << Str(expected) << ", got " << Str(changed);
    }
  }
}

TEST(SurfaceTest, SrcPaintOrsAndSrcCopyReplaces) {
  Surface src(1, 1, Rgb(0x00, 0x80, 0x80));
  Surface dst(1, 1, Rgb(0x80, 0x00, 0x80));
  dst.Blit(0, 0, 1, 1, src, 0, 0, RasterOp::kSrcPaint);
  EXPECT_EQ(dst.At(0, 0), Rgb(0x80, 0x80, 0x80)) << "0x800080 OR 0x008080";
  dst.Blit(0, 0, 1, 1, src, 0, 0, RasterOp::kSrcCopy);
  EXPECT_EQ(dst.At(0, 0), Rgb(0x00, 0x80, 0x80));
  // Outside the source is black: a copy blackens, a paint leaves the pixel.
  Surface d2(2, 1, 0x445566);
  d2.Blit(0, 0, 2, 1, src, 0, 0, RasterOp::kSrcCopy);
  EXPECT_EQ(d2.At(1, 0), 0u) << "a copy from outside the source writes black";
  d2.Set(1, 0, 0x445566);
  d2.Blit(0, 0, 2, 1, src, 0, 0, RasterOp::kSrcPaint);
  EXPECT_EQ(d2.At(1, 0), 0x445566u) << "a paint from outside the source leaves the pixel";
}

TEST(SurfaceTest, BlitWithinOneSurfaceReadsTheOriginalPixels) {
  // Overlapping moves in every direction must read the block as it was before the copy.
  const std::vector<std::pair<int, int>> shifts = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 1}, {-1, -2}};
  for (const auto& [ox, oy] : shifts) {
    SCOPED_TRACE("shift " + std::to_string(ox) + "," + std::to_string(oy));
    Surface s = Pattern(8, 8, 0x010000);
    const Surface before = s;
    Surface want = s;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) want.Set(2 + ox + x, 2 + oy + y, before.At(2 + x, 2 + y));
    s.Blit(2 + ox, 2 + oy, 4, 4, s, 2, 2, RasterOp::kSrcCopy);
    EXPECT_EQ(FirstDifference(s, want), "");
  }
}

}  // namespace
}  // namespace ui
