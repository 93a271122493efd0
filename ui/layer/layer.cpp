// The one loop: input before paints before timers, one handler at a time, an end that unwinds every
// handler at once, and the checks that guard every host.
#include "ui/layer/layer.h"

#include <algorithm>
#include <stdexcept>

#include "ui/layer/control_side.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/layer/form_side.h"
#include "ui/layer/layer_message_box.h"
#include "ui/layer/message_box.h"
#include "ui/layer/text.h"

namespace ui {

namespace {
// Far more dispatches at one moment than any program makes: the layer is spinning.
constexpr long kMaxDispatchesPerInstant = 10'000'000;

// What the user's keyboard and mouse make, as opposed to what the system tells.
bool IsUserInput(InputEvent::Kind kind) {
  return kind == InputEvent::Kind::kKey || kind == InputEvent::Kind::kMouseMove ||
         kind == InputEvent::Kind::kClick || kind == InputEvent::Kind::kDblClick;
}

const char* InputKindName(InputEvent::Kind kind) {
  switch (kind) {
    case InputEvent::Kind::kKey: return "key";
    case InputEvent::Kind::kMouseMove: return "move";
    case InputEvent::Kind::kClick: return "click";
    case InputEvent::Kind::kDblClick: return "dblclick";
    default: return "other";
  }
}
}  // namespace

Layer::Layer(App& app, Host& host, TraceSink* trace)
    : app_(app),
      host_(host),
      trace_(trace),
      text_(std::make_unique<TextRenderer>(host.MakeGlyphSource())) {}

Layer::~Layer() = default;

void Layer::Trace(std::string ev, std::vector<std::pair<std::string, TraceValue>> fields) {
  if (trace_ == nullptr) return;
  TraceRecord record;
  record.t = Now();
  record.ev = std::move(ev);
  record.fields = std::move(fields);
  trace_->Record(record);
}

void Layer::End() {
  EndQuietly();
  throw ProgramEnded{};
}

void Layer::EndQuietly() {
  if (!ended_) {
    ended_ = true;
    Trace("end");
  }
}

void Layer::Start(const std::function<void()>& main) {
  if (started_) return;
  started_ = true;
  last_now_ = host_.NowMs();
  try {
    main();
  } catch (const ProgramEnded&) {
  } catch (const RuntimeError&) {
    EndQuietly();
  }
  RunPending();
}

[[gnu::hot]] void Layer::RunPending() {
  try {
    DispatchAll();
    // The program also ends when its last window is gone and no code runs.
    const bool any_loaded =
        std::any_of(forms_.begin(), forms_.end(), [](const Form* f) { return f->IsLoaded(); });
    if (started_ && !any_loaded) EndQuietly();
  } catch (const ProgramEnded&) {
  } catch (const RuntimeError&) {
    // Errors are never shown: an error no handler traps ends the program.
    EndQuietly();
  }
}

[[gnu::hot]] std::int64_t Layer::CheckedNow() {
  const std::int64_t now = host_.NowMs();
  if (now < last_now_)
    throw std::logic_error("the clock went back from " + std::to_string(last_now_) + " to " +
                           std::to_string(now) + " ms");
  last_now_ = now;
  return now;
}

[[gnu::hot]] void Layer::Loop(std::optional<std::int64_t> until_ms, const std::function<bool()>& done) {
  // The loop of RunUntil left at its wait goes on from there.
  bool resume = !done && at_wait_;
  if (!done) at_wait_ = false;
  while (!ended_) {
    // While the box is open the timers wait for it.
    std::optional<std::int64_t> deadline;
    if (resume) {
      resume = false;
      deadline = open_box_ != nullptr ? std::nullopt : NextDeadline();
    } else {
      if (done) {
        DispatchAll();
        if (done()) return;
      } else {
        RunPending();
      }
      if (ended_) return;
      const std::int64_t now = CheckedNow();
      deadline = open_box_ != nullptr ? std::nullopt : NextDeadline();
      if (deadline && *deadline <= idle_checked_at_)
        throw std::logic_error("a timer due at " + std::to_string(*deadline) + " ms was not run at " +
                               std::to_string(idle_checked_at_) + " ms");
      if (!done && (return_at_wait_ || (until_ms && now >= *until_ms))) {
        return_at_wait_ = false;
        at_wait_ = true;
        return;
      }
      if (done && until_ms && now >= *until_ms) return;
    }
    std::optional<std::int64_t> wake = deadline;
    if (until_ms && (!wake || *until_ms < *wake)) wake = until_ms;
    host_.WaitForWork(wake);
  }
}

[[gnu::hot]] void Layer::DispatchPending() { DispatchAll(); }

[[gnu::hot]] bool Layer::DispatchAll() {
  bool any = false;
  // An answered box stops here, so that input typed after the answer goes to the program.
  const auto answered = [this] { return open_box_ != nullptr && open_box_->Answered(); };
  while (!ended_ && !answered() && (DispatchInput() || DispatchPaint() || DispatchDueTimer())) {
    any = true;
    const std::int64_t now = host_.NowMs();
    if (now != spin_instant_) {
      spin_instant_ = now;
      spin_dispatches_ = 0;
    } else if (++spin_dispatches_ > kMaxDispatchesPerInstant) {
      throw std::logic_error("the layer keeps dispatching at " + std::to_string(now) + " ms without end");
    }
    ShowAllDrawn();
  }
  ShowAllDrawn();
  return any;
}

int Layer::MsgBox(std::string_view prompt, int style, std::string_view title) {
  MessageBoxRequest request = DecodeMessageStyle(style);
  request.text = std::string(prompt);
  request.title = std::string(title);
  const Form* owner = system_modal_ != nullptr ? system_modal_ : active_;
  request.owner = owner != nullptr && owner->IsLoaded() ? FormSide::WindowId(*owner) : kNoWindow;
  const std::optional<MessageAnswer> shown = host_.ShowSystemMessageBox(request);
  const int answer = shown ? static_cast<int>(*shown) : RunOwnMessageBox(request);
  Trace("msgbox", {{"text", request.text},
                   {"title", request.title},
                   {"style", std::int64_t{style}},
                   {"answer", std::int64_t{answer}}});
  return answer;
}

int Layer::RunOwnMessageBox(const MessageBoxRequest& request) {
  if (open_box_ != nullptr) return 0;  // one box at a time, as the program's handlers never nest them
  LayerMessageBox box(*this, request);
  if (!box.Open()) return 0;
  struct Opened {
    LayerMessageBox*& slot;
    Opened(LayerMessageBox*& s, LayerMessageBox* b) : slot(s) { slot = b; }
    ~Opened() { slot = nullptr; }
  } opened(open_box_, &box);
  Loop(std::nullopt, [&box] { return box.Answered(); });
  return static_cast<int>(box.Answer());
}

[[gnu::hot]] std::optional<std::int64_t> Layer::NextDeadline() const {
  std::optional<std::int64_t> next;
  for (const Timer* timer : timers_) {
    const auto d = ControlSide::Deadline(*timer);
    if (d && !ControlSide::Running(*timer) && (!next || *d < *next)) next = d;
  }
  return next;
}

Form* Layer::FindFormByWindow(HWND hwnd) const {
  for (Form* form : forms_) {
    if (form->IsLoaded() && FormSide::WindowId(*form) == hwnd) return form;
  }
  return nullptr;
}

void Layer::SetSystemModalForm(Form* form) {
  system_modal_ = form;
  host_.SetSystemModal(form != nullptr ? FormSide::WindowId(*form) : kNoWindow);
}

void Layer::FormUnloaded(Form* form) {
  if (active_ == form) active_ = nullptr;
  if (system_modal_ == form) {
    system_modal_ = nullptr;
    host_.SetSystemModal(kNoWindow);
  }
  paint_queue_.erase(std::remove(paint_queue_.begin(), paint_queue_.end(), form), paint_queue_.end());
}

void Layer::RequestPaint(Form* form) {
  if (std::find(paint_queue_.begin(), paint_queue_.end(), form) == paint_queue_.end()) {
    paint_queue_.push_back(form);
  }
}

[[gnu::hot]] void Layer::CheckNotEarly(const Timer& timer, std::int64_t deadline_ms) {
  const std::int64_t now = Now();
  if (now < deadline_ms)
    throw std::logic_error("timer " + timer.Name() + " fired at " + std::to_string(now) +
                           " ms, before its deadline " + std::to_string(deadline_ms) + " ms");
}

void Layer::DeliverMouse(const InputEvent& ev) {
  // The event's window and client point, as a screen point.
  Form* under = FindFormByWindow(ev.window);
  int x = ev.x, y = ev.y;
  if (under != nullptr) {
    const Rect client = FormSide::ClientPx(*under);
    x += client.x;
    y += client.y;
  }
  // While a system-modal window exists, it gets every mouse event.
  Form* target = system_modal_ != nullptr ? system_modal_ : under;
  if (target == nullptr || !target->Visible()) return;
  const Rect client = FormSide::ClientPx(*target);
  if (ev.kind == InputEvent::Kind::kMouseMove) {
    FormSide::DeliverMouseMove(*target, ev.shift, x - client.x, y - client.y);
  } else {
    FormSide::DeliverClick(*target, x - client.x, y - client.y, ev.kind == InputEvent::Kind::kDblClick);
  }
}

// Maximized forms cover the screen as it is now; the others stay on its primary monitor.
void Layer::FollowScreen() {
  for (Form* form : forms_) {
    if (form->IsLoaded() && FormSide::FollowScreen(*form) && form->Visible()) RequestPaint(form);
  }
}

[[gnu::hot]] bool Layer::DispatchInput() {
  const std::optional<InputEvent> input = host_.NextInput();
  if (!input) return false;
  const InputEvent& ev = *input;
  if (ev.sent && IsUserInput(ev.kind)) {
    // Made up by another program: it neither ends the saver nor answers a window or the box.
    Trace("sent", {{"input", std::string(InputKindName(ev.kind))}});
    return true;
  }
  if (open_box_ != nullptr) {
    // Modal within the program: keys and the box's own events go to the box; the other windows'
    // exposes are painted once it has closed; their other input is dropped.
    if (ev.kind == InputEvent::Kind::kQuit) End();
    if (ev.kind == InputEvent::Kind::kExpose && ev.window != open_box_->Window()) {
      if (Form* target = FindFormByWindow(ev.window); target != nullptr && target->Visible()) RequestPaint(target);
    } else if (ev.kind == InputEvent::Kind::kScreenChanged) {
      FollowScreen();
      open_box_->FollowScreen();
    } else {
      open_box_->Handle(ev);
    }
    return true;
  }
  switch (ev.kind) {
    case InputEvent::Kind::kKey: {
      // Keys go to the active window; while a system-modal window exists, only to it.
      Form* target = system_modal_ != nullptr ? system_modal_ : active_;
      if (target != nullptr && target->Visible()) FormSide::DeliverKey(*target, ev.key_code, ev.shift, ev.char_code);
      break;
    }
    case InputEvent::Kind::kMouseMove:
    case InputEvent::Kind::kClick:
    case InputEvent::Kind::kDblClick:
      DeliverMouse(ev);
      break;
    case InputEvent::Kind::kExpose: {
      Form* target = FindFormByWindow(ev.window);
      if (target != nullptr && target->Visible()) RequestPaint(target);
      break;
    }
    case InputEvent::Kind::kScreenChanged:
      FollowScreen();
      break;
    case InputEvent::Kind::kQuit:
      End();
  }
  return true;
}

[[gnu::hot]] bool Layer::DispatchPaint() {
  if (paint_queue_.empty() || open_box_ != nullptr) return false;
  Form* form = paint_queue_.front();
  paint_queue_.erase(paint_queue_.begin());
  if (form->Visible()) FormSide::DeliverPaint(*form);
  return true;
}

[[gnu::hot]] bool Layer::DispatchDueTimer() {
  if (open_box_ != nullptr) return false;
  const std::int64_t now = Now();
  Timer* due = nullptr;
  for (Timer* timer : timers_) {
    const auto d = ControlSide::Deadline(*timer);
    if (!d || *d > now || ControlSide::Running(*timer)) continue;
    if (due == nullptr || *d < *ControlSide::Deadline(*due)) due = timer;
  }
  if (due == nullptr) {
    idle_checked_at_ = now;
    return false;
  }
  ControlSide::Fire(*due);
  return true;
}

[[gnu::hot]] void Layer::ShowAllDrawn() {
  for (Form* form : forms_) {
    if (!form->Visible()) continue;
    const Rect dirty = FormSide::TakeDirty(*form);
    if (!dirty.Empty()) host_.ShowDrawn(FormSide::WindowId(*form), dirty);
  }
}

}  // namespace ui
