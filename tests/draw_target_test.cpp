// A target that implements only the basic drawing calls gets the memory target's pixels from the
// defaults, and a transfer between targets of different kinds fails loudly instead of drawing
// nothing.
#include "ui/layer/draw_target.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/layer/surface_target.h"

namespace ui {
namespace {

// The basic calls only, passed to a memory target: what a new host writes first.
class BasicTarget final : public DrawTarget {
 public:
  BasicTarget(int width, int height) : inner_(width, height) {}
  const Surface& pixels() const { return inner_.surface(); }

  Size Extent() const override { return inner_.Extent(); }
  void FillRect(const Rect& r, Color color) override { inner_.FillRect(r, color); }
  void TransferBitmap(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy, RasterOp op) override {
    inner_.TransferBitmap(dx, dy, w, h, src, sx, sy, op);
  }
  void TransferTarget(int dx, int dy, int w, int h, const DrawTarget& src, int sx, int sy, RasterOp op) override {
    inner_.TransferTarget(dx, dy, w, h, SourceOfKind<BasicTarget>(src, "basic").inner_, sx, sy, op);
  }

 private:
  SurfaceTarget inner_;
};

std::string FirstDifference(const Surface& got, const Surface& want) {
  for (int y = 0; y < want.Height(); ++y)
    for (int x = 0; x < want.Width(); ++x)
      if (got.At(x, y) != want.At(x, y)) return "pixel (" + std::to_string(x) + "," + std::to_string(y) + ")";
  return "";
}

TEST(DrawTargetDefaults, GiveTheMemoryTargetsPixels) {
  // Ink with runs of one and several pixels, a gap, and set pixels at both edges of a row.
  const GlyphMask glyph{7, 5, 3, {1, 1, 0, 1, 1,  //
                                  0, 1, 0, 0, 0,  //
                                  1, 0, 1, 1, 1}};
  const GlyphMask empty{8, 0, 0, {}};
  const std::vector<std::pair<const char*, std::function<void(DrawTarget&)>>> cases = {
      {"glyphs inside", [&](DrawTarget& t) { t.DrawGlyphs({{{&glyph, 2, 2}, {&glyph, 9, 3}}, 0xFFFFFF, {0, 0, 20, 12}}); }},
      {"glyphs cut by the clip", [&](DrawTarget& t) { t.DrawGlyphs({{{&glyph, 2, 2}}, 0x00FF00, {3, 3, 2, 5}}); }},
      {"glyphs over the target's edges",
       [&](DrawTarget& t) { t.DrawGlyphs({{{&glyph, -2, -1}, {&glyph, 17, 10}}, 0x0000FF, {-10, -10, 50, 50}}); }},
      {"overlapping glyphs and an empty one",
       [&](DrawTarget& t) { t.DrawGlyphs({{{&glyph, 4, 4}, {&empty, 5, 5}, {&glyph, 5, 5}}, 0x808080, {0, 0, 20, 12}}); }},
      {"glyphs in black over a fill", [&](DrawTarget& t) {
         t.FillRect({0, 0, 20, 12}, 0x404040);
         t.DrawGlyphs({{{&glyph, 6, 6}}, 0, {0, 0, 20, 12}});
       }},
      {"dotted frame", [](DrawTarget& t) { t.DrawDottedFrame({3, 2, 9, 7}, {0, 0, 20, 12}, 0xFF0000); }},
      {"dotted frame of odd and even sides", [](DrawTarget& t) { t.DrawDottedFrame({1, 1, 4, 5}, {0, 0, 20, 12}, 0xFF00FF); }},
      {"dotted frame one pixel wide", [](DrawTarget& t) { t.DrawDottedFrame({10, 1, 1, 6}, {0, 0, 20, 12}, 0x00FFFF); }},
      {"dotted frame cut by the clip", [](DrawTarget& t) { t.DrawDottedFrame({2, 2, 12, 8}, {5, 0, 4, 6}, 0xFFFF00); }},
      {"dotted frame past the target", [](DrawTarget& t) { t.DrawDottedFrame({-3, -3, 30, 20}, {-9, -9, 60, 60}, 0x123456); }},
  };
  for (const auto& [name, draw] : cases) {
    BasicTarget basic(20, 12);
    SurfaceTarget reference(20, 12);
    draw(basic);
    draw(reference);
    EXPECT_EQ(FirstDifference(basic.pixels(), reference.surface()), "") << name;
  }
}

TEST(DrawTargetTransfer, FromATargetOfAnotherKindIsALogicErrorThatSaysSo) {
  SurfaceTarget memory(4, 4, 0x112233);
  BasicTarget basic(4, 4);
  basic.FillRect({0, 0, 4, 4}, 0x445566);
  // Each way round: a memory target cannot read a basic one, nor a basic one a memory one.
  const std::vector<std::pair<DrawTarget*, const DrawTarget*>> pairs = {{&memory, &basic}, {&basic, &memory}};
  for (const auto& [to, from] : pairs) {
    try {
      to->TransferTarget(0, 0, 2, 2, *from, 0, 0, RasterOp::kSrcCopy);
      ADD_FAILURE() << "a transfer across kinds went through";
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find("from a target of another kind"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(memory.surface().At(0, 0), 0x112233u) << "the failed transfer drew";
  // Between two of one kind it copies.
  SurfaceTarget other(4, 4, 0xABCDEF);
  memory.TransferTarget(0, 0, 2, 2, other, 0, 0, RasterOp::kSrcCopy);
  EXPECT_EQ(memory.surface().At(1, 1), 0xABCDEFu);
}

}  // namespace
}  // namespace ui
