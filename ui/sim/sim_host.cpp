// The simulation host: no real time, no real windows, nothing outside the process. What it shows is
// composed on demand from the client pixels each window last presented.
#include "ui/sim/sim_host.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "ui/paint.h"
#include "ui/sim/scenario.h"
#include "ui/text.h"

namespace ui::sim {

// Window calls fill one record per id, and a rising counter stamps a record each time it is
// raised. ZOrder sorts by those stamps, and both WindowAt and Compose read its order, so hit tests
// and pictures agree on what lies on top. Answers to message boxes must be queued before the
// program asks for them, and calls that name an unknown window throw instead of being ignored.
SimHost::SimHost() = default;
SimHost::~SimHost() = default;

void SimHost::AdvanceTo(std::int64_t t) {
  if (t < now_)
    throw std::logic_error("simulation clock would go back from " + std::to_string(now_) +
                           " to " + std::to_string(t) + " ms");
  now_ = t;
}

// Pending input wins over the deadline, so the clock stays put until the queue is drained. A
// deadline already past leaves the clock alone: at 500 ms, a deadline of 400 keeps 500 and one of
// 620 gives 620.
void SimHost::WaitForWork(std::optional<std::int64_t> deadline_ms) {
  if (!input_.empty()) return;
  if (!deadline_ms)
    throw std::logic_error("the simulation host was asked to wait for input that never comes");
  if (*deadline_ms > now_) now_ = *deadline_ms;
}

std::optional<InputEvent> SimHost::NextInput() {
  if (input_.empty()) return std::nullopt;
  InputEvent event = input_.front();
  input_.pop_front();
  // A click brings its window to the front, as a window manager does, unless another window
  // holds the input alone.
  if ((event.kind == InputEvent::Kind::kClick || event.kind == InputEvent::Kind::kDblClick) &&
      windows_.count(event.window) && (system_modal_ < 0 || system_modal_ == event.window))
    Raise(windows_.at(event.window));
  return event;
}

SimHost::Window& SimHost::At(WindowId id) {
  const auto it = windows_.find(id);
  if (it == windows_.end())
    throw std::logic_error("the layer used window " + std::to_string(id) + ", which does not exist");
  return it->second;
}

bool SimHost::CreateWindow(WindowId id, const WindowLayout& info) {
  if (windows_.count(id))
    throw std::logic_error("the layer created window " + std::to_string(id) + " twice");
  // Asked before the map is touched, so a failed creation leaves no record and the same id can be
  // tried again.
  if (create_fails_ && create_fails_(id, info)) return false;
  Window& w = windows_[id];
  w.info = info;
  Raise(w);
  return true;
}

void SimHost::DestroyWindow(WindowId id) {
  // Called only for its throw on an unknown id; erase alone would pass over it silently.
  At(id);
  windows_.erase(id);
  if (system_modal_ == id) system_modal_ = -1;
}

void SimHost::SetWindowLayout(WindowId id, const WindowLayout& info) { At(id).info = info; }

void SimHost::SetWindowVisible(WindowId id, bool visible) {
  Window& w = At(id);
  w.visible = visible;
  if (visible) Raise(w);
}

void SimHost::SetTopmost(WindowId id) {
  Window& w = At(id);
  w.topmost = true;
  Raise(w);
}

void SimHost::SetSystemModal(WindowId id) {
  if (id < 0) {
    system_modal_ = -1;
    return;
  }
  // At throws for an unknown id before system_modal_ changes, so the earlier modal window stays in
  // force.
  Raise(At(id));
  system_modal_ = id;
}

void SimHost::Present(WindowId id, const Surface& client, const Rect& dirty) {
  Window& w = At(id);
  // On a size change, as on the first call with a non-empty surface, the whole client is copied
  // and dirty is ignored. Otherwise pixels outside dirty keep their old values, so a rectangle
  // reported too small shows up as stale pixels in Compose.
  if (w.client.Width() != client.Width() || w.client.Height() != client.Height()) {
    w.client = client;
    return;
  }
  const Rect d = dirty.Intersect(client.Bounds());
  if (!d.Empty()) w.client.Blit(d.x, d.y, d.w, d.h, client, d.x, d.y, RasterOp::kSrcCopy);
}

WindowId SimHost::WindowAt(int x, int y) const {
  const std::vector<WindowId> order = ZOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (windows_.at(*it).info.outer.Contains(x, y)) return *it;
  return -1;
}

std::vector<WindowId> SimHost::ZOrder() const {
  std::vector<WindowId> order;
  for (const auto& [id, w] : windows_)
    if (w.visible) order.push_back(id);
  std::sort(order.begin(), order.end(), [&](WindowId a, WindowId b) {
    const Window& wa = windows_.at(a);
    const Window& wb = windows_.at(b);
    // Topmost windows sort after all others whatever their stamps; stamps are unique, so the order
    // is always definite.
    if (wa.topmost != wb.topmost) return !wa.topmost;
    return wa.raised < wb.raised;
  });
  return order;
}

WindowId SimHost::ActiveWindow() const {
  if (system_modal_ >= 0 && WindowVisible(system_modal_)) return system_modal_;
  WindowId best = -1;
  // Stamps start at 1, so any visible window beats this. Topmost plays no part here: a normal
  // window raised last is active even beneath a topmost one.
  std::uint64_t best_stamp = 0;
  for (const auto& [id, w] : windows_) {
    if (w.visible && w.raised > best_stamp) {
      best = id;
      best_stamp = w.raised;
    }
  }
  return best;
}

bool SimHost::WindowVisible(WindowId id) const {
  const auto it = windows_.find(id);
  return it != windows_.end() && it->second.visible;
}

bool SimHost::WindowTopmost(WindowId id) const {
  const auto it = windows_.find(id);
  return it != windows_.end() && it->second.topmost;
}

Surface SimHost::Compose() {
  Surface screen(screen_.w, screen_.h, kDesktopColor);
  const WindowId active = ActiveWindow();
  // Painted from bottom to top, so later windows cover earlier ones.
  for (WindowId id : ZOrder()) {
    const Window& w = windows_.at(id);
    if (w.info.dialog_frame) {
      if (!text_) text_ = std::make_unique<TextRenderer>();
      DrawDialogFrame(screen, *text_, w.info.outer, w.info.title, id == active);
    }
    const Rect& c = w.info.client;
    // A window that has not presented anything yet shows white, so the gap is visible.
    if (w.client.Width() == 0 || w.client.Height() == 0) {
      screen.Fill(c, kWhite);
      continue;
    }
    screen.Blit(c.x, c.y, c.w, c.h, w.client, 0, 0, RasterOp::kSrcCopy);
  }
  return screen;
}

void SimHost::Screenshot(const std::string& path) { WritePng(path, Compose()); }

int SimHost::MessageBox(const std::string& text, const std::string& title, int style) {
  // The first and second button of each button set (style & 7 on the original platform).
  static constexpr int kFirst[] = {1, 1, 3, 6, 6, 4};
  static constexpr int kSecond[] = {1, 2, 4, 7, 7, 2};
  const int buttons = style & 7;
  int answer = 1;
  // Sets outside 1 to 5 use up no answer and return 1. Style 36 gives 36 & 7 = 4, so yes returns 6
  // and no returns 7.
  if (buttons >= 1 && buttons <= 5) {
    if (answers_.empty()) throw ScenarioError(0, "no answer left for message box");
    answer = answers_.front() ? kFirst[buttons] : kSecond[buttons];
    answers_.pop_front();
  }
  // Reached only once an answer is settled; a box that throws for want of one is not recorded.
  boxes_.push_back({text, title, style, answer});
  return answer;
}

bool SimHost::ExitWindows() {
  ++exit_calls_;
  return !exit_refused_;
}

bool SimHost::PlaySound(const std::string& file, int flags) {
  (void)flags;
  // Recorded before any check, so requests that fail to play are listed too.
  sounds_requested_.push_back(file);
  std::string upper = file;
  // The cast matters because toupper is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!wav_present_ || upper != "TADA.WAV") return false;
  sounds_played_.push_back(file);
  return true;
}

}  // namespace ui::sim
