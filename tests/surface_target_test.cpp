// The memory target skips black fills over what is still black and says which part may not be
// black: its pixels must stay those of a target that skips nothing.
#include "ui/layer/surface_target.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ui {
namespace {

// Every pixel equal to the reference's, and none lit outside Painted().
std::string Mismatch(const SurfaceTarget& got, const Surface& want) {
  const Surface& s = got.surface();
  const Rect painted = got.Painted();
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      if (s.At(x, y) != want.At(x, y)) return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") differs";
      // The test goes one way only: black pixels inside Painted() are fine, since the rectangle
      // may be larger than what is lit, but a lit pixel outside it would be lost when a later
      // black fill is skipped there.
      if (s.At(x, y) != 0 && !painted.Contains(x, y)) {
        return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ") lit outside Painted()";
      }
    }
  }
  return "";
}

TEST(SurfaceTargetTest, SkippedBlackFillsLeaveThePixelsOfATargetThatSkipsNothing) {
  Bitmap lit;
  lit.pixels = Surface(4, 3, 0x00FF00);
  Bitmap black;
  black.pixels = Surface(5, 5, 0);
  GlyphMask mask{1, 3, 2, {1, 0, 1, 0, 1, 0}};
  // The steps run in order on the same two targets, so each starts from what the earlier ones
  // left, and moving one changes what the later ones test.
  const std::vector<std::pair<const char*, std::function<void(DrawTarget&)>>> steps = {
      {"black fill of a black target", [](DrawTarget& t) { t.FillRect({0, 0, 16, 12}, 0); }},
      {"coloured fill", [](DrawTarget& t) { t.FillRect({2, 2, 4, 3}, 0x123456); }},
      {"black fill over part of it", [](DrawTarget& t) { t.FillRect({4, 0, 8, 12}, 0); }},
      {"OR of a bitmap", [&](DrawTarget& t) { t.TransferBitmap(10, 7, 6, 6, lit, 0, 0, RasterOp::kSrcPaint); }},
      {"copy of a black bitmap", [&](DrawTarget& t) { t.TransferBitmap(1, 1, 5, 5, black, 0, 0, RasterOp::kSrcCopy); }},
      {"glyphs", [&](DrawTarget& t) { t.DrawGlyphs({{{&mask, 12, 1}, {&mask, -1, 10}}, 0xFFFFFF, {0, 0, 16, 12}}); }},
      {"dotted frame", [](DrawTarget& t) { t.DrawDottedFrame({3, 5, 6, 4}, {0, 0, 16, 12}, 0xFF0000); }},
      {"copy within the target", [](DrawTarget& t) { t.TransferTarget(0, 0, 8, 8, t, 8, 4, RasterOp::kSrcCopy); }},
      {"black fill of everything", [](DrawTarget& t) { t.FillRect({-5, -5, 40, 40}, 0); }},
      {"fill after everything went black", [](DrawTarget& t) { t.FillRect({15, 11, 3, 3}, 0x0000FF); }},
  };
  SurfaceTarget got(16, 12);
  EXPECT_TRUE(got.Painted().Empty());
  Surface want_pixels(16, 12, 0);
  // The target draws straight into want_pixels, so that surface must outlive it and can be
  // compared directly.
  SurfaceTarget want(want_pixels);  // over a surface it does not own: it knows nothing is black
  for (const auto& [name, step] : steps) {
    step(got);
    step(want);
    // Comparing after each step names the first one that goes wrong, before later fills can cover
    // the difference.
    ASSERT_EQ(Mismatch(got, want_pixels), "") << "after " << name;
  }
  // The last fill, 3 by 3 at (15,11), is clipped by the 16 by 12 target to a single pixel.
  EXPECT_EQ(got.Painted(), (Rect{15, 11, 1, 1})) << "the black fill of everything left nothing painted";
}

TEST(SurfaceTargetTest, WritingThroughTheSurfaceCountsAsPaintedEverywhere) {
  SurfaceTarget t(6, 6);
  // The target cannot see which pixel is set through the surface it hands out, so it has to count
  // all 36 as painted, not just (5,5).
  t.surface().Set(5, 5, 0xABCDEF);
  EXPECT_EQ(t.Painted(), (Rect{0, 0, 6, 6}));
  t.FillRect({0, 0, 6, 6}, 0);
  EXPECT_EQ(t.surface().At(5, 5), 0u) << "a pixel written behind the target's back was not cleared";
  EXPECT_EQ(SurfaceTarget(3, 3, 0xC0C0C0).Painted(), (Rect{0, 0, 3, 3})) << "a grey target is painted all over";
}

}  // namespace
}  // namespace ui
