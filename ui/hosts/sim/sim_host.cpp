// The simulation host: no real time, no real windows, nothing outside the process. Each window is a
// memory target the layer draws into; the screen is composed from them only for a screenshot.
#include "ui/hosts/sim/sim_host.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "ui/layer/message_box.h"
#include "ui/hosts/sim/png_write.h"
#include "ui/hosts/sim/scenario.h"
#include "ui/layer/text.h"

namespace ui::sim {

namespace {

std::string Upper(std::string s) {
  // The cast matters because toupper is undefined for a negative char, which a byte above 127 can
  // be where char is signed.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Defined here rather than in the header, where TextRenderer is only forward-declared and
// unique_ptr could not destroy it.
SimHost::SimHost() = default;
SimHost::~SimHost() = default;

void SimHost::SetSoundFilePresent(const std::string& name, bool present) {
  if (present) {
    sound_files_.insert(Upper(name));
  } else {
    sound_files_.erase(Upper(name));
  }
}

void SimHost::AdvanceTo(std::int64_t t) {
  if (t < now_)
    throw std::logic_error("simulation clock would go back from " + std::to_string(now_) +
                           " to " + std::to_string(t) + " ms");
  now_ = t;
}

void SimHost::Schedule(std::int64_t at_ms, std::function<void()> event) {
  // multimap inserts an equal key after those already there, which keeps events of one time in the
  // order scheduled.
  events_.emplace(at_ms, std::move(event));
}

std::optional<std::int64_t> SimHost::NextEventTime() const {
  if (events_.empty()) return std::nullopt;
  return events_.begin()->first;
}

// Does one thing per call and returns, so the caller must loop: it reports waiting input, runs a
// single event, or moves the clock to the deadline.
void SimHost::WaitForWork(std::optional<std::int64_t> deadline_ms) {
  if (!input_.empty() || AnswerOpenBox()) return;
  // The comparison is strict: with an event and a deadline both at 500, this call only moves the
  // clock to 500, and the event runs in a later wait.
  if (!events_.empty() && (!deadline_ms || events_.begin()->first < *deadline_ms)) {
    const auto first = events_.begin();
    // An event scheduled for a time already past runs now, without turning the clock back.
    if (first->first > now_) now_ = first->first;
    // Taken out of the map before it runs, because the event may itself call Schedule or
    // ClearEvents, and the latter would destroy a function still executing.
    const std::function<void()> event = std::move(first->second);
    events_.erase(first);
    event();
    return;
  }
  if (!deadline_ms)
    throw std::logic_error("the simulation host was asked to wait for input that never comes");
  if (*deadline_ms > now_) now_ = *deadline_ms;
}

void SimHost::QueuePointer(InputEvent::Kind kind, int x, int y, bool sent) {
  InputEvent event;
  event.kind = kind;
  event.sent = sent;
  // The target window and its client offset are fixed when the event is queued; windows that move
  // or open before delivery do not redirect it.
  event.window = WindowAt(x, y);
  event.x = x;
  event.y = y;
  if (event.window != kNoWindow) {
    const Rect& client = windows_.At(event.window).layout.client;
    event.x -= client.x;
    event.y -= client.y;
  }
  input_.push_back(event);
}

std::optional<InputEvent> SimHost::NextInput() {
  // Called even when input is pending, so that the keys answering an open box go ahead of it.
  AnswerOpenBox();
  if (input_.empty()) return std::nullopt;
  InputEvent event = input_.front();
  input_.pop_front();
  // A click brings its window to the front, as a window manager does, unless another window
  // holds the input alone.
  if ((event.kind == InputEvent::Kind::kClick || event.kind == InputEvent::Kind::kDblClick) &&
      windows_.Exists(event.window) && (system_modal_ == kNoWindow || system_modal_ == event.window))
    windows_.Raise(event.window);
  return event;
}

bool SimHost::OpenWindow(WindowId id, const WindowLayout& layout) {
  if (windows_.Exists(id))
    throw std::logic_error("the layer created window " + std::to_string(id) + " twice");
  if (open_fails_ && open_fails_(id, layout)) return false;
  windows_.Open(id, layout);
  // Only a box that really opened becomes the one to answer; the reset lets AnswerOpenBox act once
  // on each new box.
  if (layout.role == WindowRole::kMessageBox) {
    box_window_ = id;
    box_answered_ = false;
  }
  return true;
}

void SimHost::RemoveWindow(WindowId id) {
  windows_.Remove(id);
  // A stale id here would stop clicks from raising any other window.
  if (system_modal_ == id) system_modal_ = kNoWindow;
  if (box_window_ == id) {
    box_window_ = kNoWindow;
    box_request_.reset();
  }
}

void SimHost::SetWindowLayout(WindowId id, const WindowLayout& layout) { windows_.SetLayout(id, layout); }

void SimHost::SetWindowVisible(WindowId id, bool visible) { windows_.SetVisible(id, visible); }

void SimHost::SetTopmost(WindowId id) { windows_.SetTopmost(id); }

void SimHost::SetSystemModal(WindowId id) {
  if (id == kNoWindow) {
    system_modal_ = kNoWindow;
    return;
  }
  windows_.Raise(id);
  system_modal_ = id;
}

void SimHost::ShowDrawn(WindowId id, const Rect& dirty) {
  if (!dirty.Empty()) windows_.At(id).drawn = true;
}

std::unique_ptr<GlyphSource> SimHost::MakeGlyphSource() { return MakeFreeTypeGlyphSource(); }

bool SimHost::WindowTopmost(WindowId id) const { return windows_.Exists(id) && windows_.At(id).topmost; }

Surface SimHost::Compose() {
  SurfaceTarget screen(screen_.w, screen_.h, kDesktopColor);
  if (!text_) text_ = std::make_unique<TextRenderer>(MakeGlyphSource());
  windows_.Compose(screen, *text_, system_modal_, {0, 0, screen_.w, screen_.h});
  return std::move(screen.surface());
}

void SimHost::Screenshot(const std::string& path) { WritePng(path, Compose()); }

// A single-button box gets that button and leaves the queue alone. When the queue is empty the
// throw comes before the box is recorded.
MessageAnswer SimHost::TakeAnswer(const MessageBoxRequest& request) {
  const std::vector<MessageAnswer> buttons = ButtonsOf(request.buttons);
  MessageAnswer answer = buttons.front();
  if (buttons.size() > 1) {
    if (answers_.empty()) throw ScenarioError(0, "no answer left for message box");
    answer = answers_.front() ? buttons[0] : buttons[1];
    answers_.pop_front();
  }
  boxes_.push_back({request, answer});
  return answer;
}

// Returning nullopt makes the layer draw its own box; the request is kept until that window is
// removed. A system box still uses up one queued screenshot, so later boxes keep theirs.
std::optional<MessageAnswer> SimHost::ShowSystemMessageBox(const MessageBoxRequest& request) {
  if (system_boxes_) {
    // A system box shows nothing of its own on the simulated screen.
    if (!box_shots_.empty()) box_shots_.pop_front();
    return TakeAnswer(request);
  }
  box_request_ = request;
  return std::nullopt;
}

bool SimHost::AnswerOpenBox() {
  if (!box_request_ || box_answered_ || !WindowVisible(box_window_)) return false;
  // Set before the user callback or screenshot runs, so a nested or later call cannot answer the
  // same box twice.
  box_answered_ = true;
  if (box_user_) {
    boxes_.push_back({*box_request_, std::nullopt});
    box_user_(box_window_);
    return !input_.empty();
  }
  if (!box_shots_.empty()) {
    const std::string path = box_shots_.front();
    box_shots_.pop_front();
    Screenshot(path);
  }
  const MessageBoxRequest& request = *box_request_;
  const std::vector<MessageAnswer> buttons = ButtonsOf(request.buttons);
  const MessageAnswer answer = TakeAnswer(request);
  const std::size_t n = buttons.size();
  const std::size_t want = static_cast<std::size_t>(std::find(buttons.begin(), buttons.end(), answer) - buttons.begin());
  // Tab presses from the default button forward to the wanted one, wrapping round. With three
  // buttons, default 1 and wanted 0: (0 + 3 - 1) % 3 = 2. Adding n first keeps the unsigned
  // subtraction from wrapping below zero.
  const std::size_t tabs = (want + n - static_cast<std::size_t>(request.default_button)) % n;
  std::vector<InputEvent> keys;
  for (std::size_t i = 0; i < tabs; ++i) keys.push_back(KeyEvents("Tab").front());
  keys.push_back(KeyEvents("Enter").front());
  input_.insert(input_.begin(), keys.begin(), keys.end());
  return true;
}

bool SimHost::EndSession() {
  ++end_calls_;
  return !end_refused_;
}

bool SimHost::StartSound(const std::string& file, SoundOptions /*options*/) {
  // Recorded before the lookup, so a missing file still counts as requested; both lists keep the
  // caller's spelling.
  sounds_requested_.push_back(file);
  if (sound_files_.count(Upper(file)) == 0) return false;
  sounds_played_.push_back(file);
  return true;
}

}  // namespace ui::sim
