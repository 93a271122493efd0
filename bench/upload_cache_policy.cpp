// Which bounded cache the native drawing targets keep their uploads in (ui/kit/upload_cache.h): the
// program runs on the simulation host, a minute of saver and half a minute of about window in
// turn, until it ends (the about window's long time-out) or an hour has passed, while every bitmap
// and glyph mask drawn is noted by its id; the sequence is then played through the
// least-recently-used cache the targets use and through one that drops the oldest, at the
// targets' capacities and at smaller ones, counting the uploads. Prints a table
// (docs/performance.md).
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "apps/doodlix-sim/doodlix_sim.h"
#include "ui/app.h"
#include "ui/entry.h"
#include "ui/layer/layer.h"
#include "ui/hosts/sim/scenario.h"
#include "ui/hosts/sim/sim_host.h"
#include "ui/kit/upload_cache.h"

namespace {

// A window's target that notes the ids of what is drawn from, then draws as the simulation does.
class NotingTarget final : public ui::DrawTarget {
 public:
  NotingTarget(ui::DrawTarget& inner, std::vector<std::uint64_t>& bitmaps, std::vector<std::uint64_t>& glyphs)
      : inner_(inner), bitmaps_(bitmaps), glyphs_(glyphs) {}
  ui::DrawTarget& inner() const { return inner_; }

  ui::Size Extent() const override { return inner_.Extent(); }
  void FillRect(const ui::Rect& r, ui::Color color) override { inner_.FillRect(r, color); }
  void TransferBitmap(int dx, int dy, int w, int h, const ui::Bitmap& src, int sx, int sy,
                      ui::RasterOp op) override {
    bitmaps_.push_back(src.id);
    inner_.TransferBitmap(dx, dy, w, h, src, sx, sy, op);
  }
  void TransferTarget(int dx, int dy, int w, int h, const ui::DrawTarget& src, int sx, int sy,
                      ui::RasterOp op) override {
    const auto* noting = dynamic_cast<const NotingTarget*>(&src);
    inner_.TransferTarget(dx, dy, w, h, noting != nullptr ? noting->inner() : src, sx, sy, op);
  }
  void DrawGlyphs(const ui::GlyphRun& run) override {
    for (const ui::PlacedGlyph& g : run.glyphs)
      if (g.mask != nullptr) glyphs_.push_back(g.mask->id);
    inner_.DrawGlyphs(run);
  }
  void DrawDottedFrame(const ui::Rect& r, const ui::Rect& clip, ui::Color color) override {
    inner_.DrawDottedFrame(r, clip, color);
  }

 private:
  ui::DrawTarget& inner_;
  std::vector<std::uint64_t>& bitmaps_;
  std::vector<std::uint64_t>& glyphs_;
};

class NotingHost final : public ui::sim::SimHost {
 public:
  ui::DrawTarget& WindowTarget(ui::WindowId id) override {
    ui::DrawTarget& inner = SimHost::WindowTarget(id);
    auto& noting = targets_[id];
    if (noting == nullptr || &noting->inner() != &inner)
      noting = std::make_unique<NotingTarget>(inner, bitmaps, glyphs);
    return *noting;
  }
  std::vector<std::uint64_t> bitmaps;
  std::vector<std::uint64_t> glyphs;

 private:
  std::map<ui::WindowId, std::unique_ptr<NotingTarget>> targets_;
};

std::size_t UploadsLeastRecentlyUsed(const std::vector<std::uint64_t>& ids, std::size_t capacity) {
  std::size_t uploads = 0;
  ui::UploadCache<std::uint64_t> cache(capacity, [](std::uint64_t) {});
  for (const std::uint64_t id : ids) {
    if (cache.Find(id)) continue;
    cache.Add(id, id);
    ++uploads;
  }
  return uploads;
}

std::size_t UploadsOldestFirst(const std::vector<std::uint64_t>& ids, std::size_t capacity) {
  std::size_t uploads = 0;
  std::deque<std::uint64_t> order;
  std::set<std::uint64_t> kept;
  for (const std::uint64_t id : ids) {
    if (kept.count(id) != 0) continue;
    if (order.size() >= capacity) {
      kept.erase(order.front());
      order.pop_front();
    }
    order.push_back(id);
    kept.insert(id);
    ++uploads;
  }
  return uploads;
}

void Report(const char* what, const std::vector<std::uint64_t>& ids, std::vector<std::size_t> capacities) {
  const std::size_t distinct = std::set<std::uint64_t>(ids.begin(), ids.end()).size();
  std::printf("%s: %zu drawn, %zu distinct\n", what, ids.size(), distinct);
  std::printf("  %8s %22s %22s\n", "capacity", "uploads, least recent", "uploads, oldest");
  for (const std::size_t c : capacities)
    std::printf("  %8zu %22zu %22zu\n", c, UploadsLeastRecentlyUsed(ids, c), UploadsOldestFirst(ids, c));
}

}  // namespace

int main() {
  NotingHost host;
  host.SetScreenSize({640, 480});
  ui::App app(host, "");
  const std::unique_ptr<ui::ProgramInstance> program = ui::CreateProgram(app);
  ui::Layer& layer = ui::LayerOf(app);
  layer.Start([&] { program->Main(); });
  const auto type = [&](const char* keys) {
    for (const ui::InputEvent& e : ui::sim::KeyEvents(keys)) host.QueueInput(e);
  };
  std::int64_t t = 0;
  constexpr std::int64_t kHourMs = 3'600'000;
  while (t < kHourMs && !layer.Ended()) {
    layer.RunUntil(t += 60'000);
    type("a");  // the saver ends; the about window counts down
    layer.RunUntil(t += 30'000);
    type("ctrl+shift+R");  // back to the saver
  }
  std::printf("%lld ms of program time, %s\n", static_cast<long long>(t),
              layer.Ended() ? "ended" : "the program still running");
  Report("bitmaps", host.bitmaps, {4, 8, 16, 32, 256});
  Report("glyph masks", host.glyphs, {16, 32, 64, 1024});
  return 0;
}
