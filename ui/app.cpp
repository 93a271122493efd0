// The program object and the event loop: input before paints before timers, one handler at a time,
// and an end that unwinds every handler at once.
#include "ui/app.h"

#include <algorithm>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui/host.h"
#include "ui/text.h"
#include "ui/winapi.h"

namespace ui {

// The screen object describes the primary monitor, where dialogs are placed; the saver window covers
// all monitors through its maximized state instead.
int ScreenObject::Width() const { return PixelsToTwips(app_.host().PrimaryArea().w); }
int ScreenObject::Height() const { return PixelsToTwips(app_.host().PrimaryArea().h); }

// The shape is stored as well as sent to the host, so MousePointer() answers without asking it.
void ScreenObject::SetMousePointer(int value) {
  mouse_pointer_ = value;
  app_.Trace("pointer", {{"value", std::int64_t{value}}});
  app_.host().SetPointerShape(value);
}

// WinApi and the screen object receive *this while App is still being built. Members are
// initialised in declaration order, so the form and timer lists do not exist yet at that point and
// those constructors must not use them.
App::App(Host& host, std::string command_line, TraceSink* trace)
    : host_(host),
      command_line_(std::move(command_line)),
      trace_(trace),
      text_(std::make_unique<TextRenderer>()),
      api_(std::make_unique<WinApi>(*this)),
      screen_(*this) {}

// Defined here because app.h only forward-declares TextRenderer and WinApi, and unique_ptr needs
// the complete types to delete them.
App::~App() = default;

std::int64_t App::Now() { return host_.NowMs(); }

void App::Trace(std::string ev, std::vector<std::pair<std::string, TraceValue>> fields) {
  if (trace_ == nullptr) return;
  TraceRecord record;
  record.t = Now();
  record.ev = std::move(ev);
  record.fields = std::move(fields);
  trace_->Record(record);
}

bool App::PrevInstance() { return host_.AnotherCopyRunning(); }

// The flag is set before the throw, so the loops stop even though the catch blocks for
// ProgramEnded do nothing.
void App::End() {
  EndQuietly();
  throw ProgramEnded{};
}

// Marks the end without unwinding, for callers that are already outside any handler. Repeated
// calls leave a single "end" record.
void App::EndQuietly() {
  if (!ended_) {
    ended_ = true;
    Trace("end");
  }
}

bool App::DispatchAll() {
  bool any = false;
  // The || chain runs at most one handler per pass and then starts again from input, so a timer
  // fires only when no input and no paint is waiting.
  while (!ended_ && (DispatchInput() || DispatchPaint() || DispatchDueTimer())) {
    any = true;
    PresentAll();
  }
  // Shows drawing done outside the loop, for example by the start routine when no event was
  // pending.
  PresentAll();
  return any;
}

// A handler that calls this re-enters the loop, so other handlers may run and change state before
// it returns, and ProgramEnded from one of them unwinds the caller too.
void App::DoEvents() { DispatchAll(); }

void App::Beep() {
  Trace("beep");
  host_.Beep();
}

int App::MsgBox(std::string_view prompt, int style, std::string_view title) {
  const int answer = host_.MessageBox(std::string(prompt), std::string(title), style);
  // Traced after the box closes, because the record includes the answer.
  Trace("msgbox", {{"text", std::string(prompt)},
                   {"title", std::string(title)},
                   {"style", std::int64_t{style}},
                   {"answer", std::int64_t{answer}}});
  return answer;
}

void App::Start(const std::function<void()>& main) {
  if (started_) return;
  // Set before main() runs, so a nested or later call does nothing.
  started_ = true;
  try {
    main();
  } catch (const ProgramEnded&) {
  } catch (const RuntimeError&) {
    EndQuietly();
  }
  RunPending();
}

bool App::RunPending() {
  bool any = false;
  try {
    any = DispatchAll();
    // The program also ends when its last window is gone and no code runs.
    const bool any_loaded =
        std::any_of(forms_.begin(), forms_.end(), [](const Form* f) { return f->IsLoaded(); });
    // Without the started_ test, a host that pumps events before Start would end the program for
    // having no windows yet.
    if (started_ && !any_loaded) EndQuietly();
  } catch (const ProgramEnded&) {
  } catch (const RuntimeError&) {
    // Errors are never shown: an error no handler traps ends the program.
    EndQuietly();
  }
  return any;
}

std::optional<std::int64_t> App::NextDeadline() const {
  std::optional<std::int64_t> next;
  for (const Timer* timer : timers_) {
    const auto d = timer->Deadline();
    // A timer whose handler is still running is left out, as in DispatchDueTimer; otherwise the
    // wait could be given a deadline that cannot be served.
    if (d && !timer->Running() && (!next || *d < *next)) next = d;
  }
  return next;
}

void App::Run() {
  while (!ended_) {
    RunPending();
    // The program may have ended during RunPending, and waiting then could block with nothing left
    // to do.
    if (ended_) break;
    host_.WaitForWork(NextDeadline());
  }
}

// Registration order matters: FormAt searches from the newest form back, and PresentAll goes from
// the oldest on.
void App::RegisterForm(Form* form) { forms_.push_back(form); }

Form* App::FindFormByWindow(HWND hwnd) const {
  for (Form* form : forms_) {
    if (form->IsLoaded() && form->WindowId() == hwnd) return form;
  }
  return nullptr;
}

void App::SetSystemModalForm(Form* form) {
  system_modal_ = form;
  host_.SetSystemModal(form != nullptr ? form->WindowId() : -1);
}

// Drops the references that could still route events or paints to the form. It stays in forms_,
// where its loaded and visible states are checked instead.
void App::FormUnloaded(Form* form) {
  if (active_ == form) active_ = nullptr;
  if (system_modal_ == form) {
    system_modal_ = nullptr;
    host_.SetSystemModal(-1);
  }
  paint_queue_.erase(std::remove(paint_queue_.begin(), paint_queue_.end(), form), paint_queue_.end());
}

// Several requests before the next paint collapse into one, and the form keeps its first place in
// the queue.
void App::RequestPaint(Form* form) {
  if (std::find(paint_queue_.begin(), paint_queue_.end(), form) == paint_queue_.end()) {
    paint_queue_.push_back(form);
  }
}

// A system-modal form takes the mouse wherever it points; next comes the active form if it covers
// the point, then the most recently registered visible one.
Form* App::FormAt(int x, int y) const {
  if (system_modal_ != nullptr) return system_modal_;
  if (active_ != nullptr && active_->Visible() && active_->OuterPx().Contains(x, y)) return active_;
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    if ((*it)->Visible() && (*it)->OuterPx().Contains(x, y)) return *it;
  }
  return nullptr;
}

bool App::DispatchInput() {
  const std::optional<InputEvent> input = host_.NextInput();
  if (!input) return false;
  const InputEvent& ev = *input;
  switch (ev.kind) {
    case InputEvent::Kind::kKey: {
      // Keys go to the active window; while a system-modal window exists, only to it.
      Form* target = system_modal_ != nullptr ? system_modal_ : active_;
      if (target != nullptr && target->Visible()) target->DeliverKey(ev.key_code, ev.shift, ev.char_code);
      break;
    }
    case InputEvent::Kind::kMouseMove:
    case InputEvent::Kind::kClick:
    case InputEvent::Kind::kDblClick: {
      Form* target = FormAt(ev.x, ev.y);
      if (target == nullptr || !target->Visible()) break;
      const Rect client = target->ClientPx();
      if (ev.kind == InputEvent::Kind::kMouseMove) {
        // Screen positions become client positions: x 110 over a client area starting at 100
        // arrives as 10.
        target->DeliverMouseMove(ev.shift, ev.x - client.x, ev.y - client.y);
      } else {
        target->DeliverClick(ev.x - client.x, ev.y - client.y,
                             ev.kind == InputEvent::Kind::kDblClick);
      }
      break;
    }
    case InputEvent::Kind::kExpose: {
      Form* target = FindFormByWindow(ev.window);
      // Only queued here; the paint itself waits until the pending input is used up.
      if (target != nullptr && target->Visible()) RequestPaint(target);
      break;
    }
    case InputEvent::Kind::kQuit:
      End();
  }
  // True even when no form took the event, since it has left the host's queue and more may follow.
  return true;
}

bool App::DispatchPaint() {
  if (paint_queue_.empty()) return false;
  Form* form = paint_queue_.front();
  // Removed before painting, so a RequestPaint made during the paint queues the form again instead
  // of being dropped as a duplicate.
  paint_queue_.erase(paint_queue_.begin());
  if (form->Visible()) form->DeliverPaint();
  return true;
}

bool App::DispatchDueTimer() {
  const std::int64_t now = Now();
  Timer* due = nullptr;
  for (Timer* timer : timers_) {
    const auto d = timer->Deadline();
    if (!d || *d > now || timer->Running()) continue;
    // The most overdue timer wins: at time 100, a deadline of 80 fires before one of 90. The
    // strict comparison gives a tie to the timer registered first.
    if (due == nullptr || *d < *due->Deadline()) due = timer;
  }
  if (due == nullptr) return false;
  due->Fire();
  return true;
}

void App::PresentAll() {
  for (Form* form : forms_) {
    // Hidden forms are skipped before TakeDirty, so their dirty area is not collected while it
    // cannot be shown.
    if (!form->Visible()) continue;
    const Rect dirty = form->TakeDirty();
    if (!dirty.Empty()) host_.Present(form->WindowId(), form->canvas(), dirty);
  }
}

}  // namespace ui
