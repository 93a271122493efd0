// Drives one simulated run: the clock moves only when all work due so far is done, and every step
// is checked against the rules a real clock would keep.
#include "ui/sim/sim_session.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <variant>

#include "startup/program.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace ui::sim {

namespace {

// Counts nesting so input methods know whether they are called from inside a run.
class Depth {
 public:
  explicit Depth(int& depth) : depth_(depth) { ++depth_; }
  // Runs on exceptions too. A count left raised would make RunUntil refuse every later call and
  // input methods queue without running.
  ~Depth() { --depth_; }
  Depth(const Depth&) = delete;
  Depth& operator=(const Depth&) = delete;

 private:
  int& depth_;
};

// Far more dispatches at one instant than any program makes: the layer is spinning.
constexpr long kMaxDispatchesPerInstant = 10'000'000;

// A mouse event at a screen point, aimed at `window` (the one under the point).
InputEvent PointerEvent(InputEvent::Kind kind, int x, int y, WindowId window) {
  InputEvent event;
  event.kind = kind;
  event.x = x;
  event.y = y;
  event.window = window;
  return event;
}

}  // namespace

SimSession::SimSession() = default;

SimSession::~SimSession() {
  // The program's forms refer to the App, and both to the host: take them down in that order.
  program_.reset();
  app_.reset();
}

void SimSession::RequireStarted(const char* what) const {
  if (!app_) throw std::logic_error(std::string(what) + " before the program was started");
}

void SimSession::Start(std::string command_line) {
  if (app_) throw std::logic_error("the program was started twice");
  app_ = std::make_unique<App>(host_, std::move(command_line), &sink_);
  program_ = std::make_unique<doodlix::Program>(*app_);
  if (!fail_form_.empty()) {
    Form* failing = nullptr;
    for (Form* form : app_->forms())
      if (form->Name() == fail_form_) failing = form;
    if (!failing) throw ScenarioError(0, "no form named '" + fail_form_ + "'");
    host_.SetCreateWindowFailure(
        [failing](WindowId id, const WindowLayout&) { return failing->WindowId() == id; });
  }
  {
    const Depth depth(running_);
    app_->Start([this] { program_->Main(); });
  }
  RunDue();
}

void SimSession::RunUntil(std::int64_t t) {
  RequireStarted("RunUntil");
  // From an observer this would dispatch inside a handler that is running: not what any host does.
  if (running_ > 0) throw std::logic_error("RunUntil, Wait or RunDue called from inside a run");
  if (t < host_.NowMs())
    throw std::logic_error("RunUntil(" + std::to_string(t) + ") is before now (" +
                           std::to_string(host_.NowMs()) + ")");
  const Depth depth(running_);
  while (!app_->Ended()) {
    long dispatches = 0;
    while (!app_->Ended() && app_->RunPending()) {
      if (++dispatches > kMaxDispatchesPerInstant)
        throw std::logic_error("the layer keeps dispatching at " + std::to_string(host_.NowMs()) +
                               " ms without end");
    }
    if (app_->Ended()) break;
    const std::optional<std::int64_t> deadline = app_->NextDeadline();
    if (!deadline || *deadline > t) break;
    if (*deadline <= host_.NowMs())
      throw std::logic_error("a timer due at " + std::to_string(*deadline) +
                             " ms was not run at " + std::to_string(host_.NowMs()) + " ms");
    host_.AdvanceTo(*deadline);
  }
  host_.AdvanceTo(t);
}

void SimSession::Wait(std::int64_t ms) {
  if (ms < 0) throw std::logic_error("Wait with a negative time");
  RunUntil(Now() + ms);
}

void SimSession::Queue(const InputEvent& event) {
  RequireStarted("input");
  host_.QueueInput(event);
}

void SimSession::Input(const InputEvent& event) {
  Queue(event);
  // Inside a run the event just stays queued, because RunDue from there would throw.
  if (running_ == 0) RunDue();
}

void SimSession::Key(std::string_view keys) {
  RequireStarted("Key");
  // KeyEvents parses the whole text before the first event is queued, so a bad key name queues
  // nothing. All the events are then pending together when the single RunDue starts.
  for (const InputEvent& event : KeyEvents(keys)) Queue(event);
  if (running_ == 0) RunDue();
}

void SimSession::Move(int x, int y) {
  Input(PointerEvent(InputEvent::Kind::kMouseMove, x, y, host_.WindowAt(x, y)));
}

void SimSession::Click(int x, int y) {
  Input(PointerEvent(InputEvent::Kind::kClick, x, y, host_.WindowAt(x, y)));
}

void SimSession::DblClick(int x, int y) {
  Input(PointerEvent(InputEvent::Kind::kDblClick, x, y, host_.WindowAt(x, y)));
}

void SimSession::Expose() {
  RequireStarted("Expose");
  Form& saver = program_->frmDoodlix;
  if (!saver.IsLoaded()) return;
  InputEvent event;
  event.kind = InputEvent::Kind::kExpose;
  event.window = saver.WindowId();
  Input(event);
}

void SimSession::Note(std::string_view line) {
  TraceRecord record;
  // Callers note a line before acting on it, so the record carries the time before the step: a
  // wait of 500 begun at 1000 ms is noted at 1000.
  record.t = host_.NowMs();
  record.ev = "input";
  record.fields.emplace_back("line", std::string(line));
  Record(record);
}

void SimSession::Record(const TraceRecord& record) {
  if (!trace_.empty() && record.t < trace_.back().t)
    throw std::logic_error("trace time went back from " + std::to_string(trace_.back().t) +
                           " to " + std::to_string(record.t) + " ms at '" + record.ev + "'");
  if (record.ev == "tick" && app_) CheckTick(record);
  trace_.push_back(record);
  // Observers may add observers; index so that a reallocation cannot bite.
  for (std::size_t i = 0; i < observers_.size(); ++i) {
    const auto observer = observers_[i];
    observer(trace_.back());
  }
}

void SimSession::CheckTick(const TraceRecord& record) {
  // The firing timer is the running one of that name. Its deadline has already moved on by whole
  // periods, so the period it fired for began one interval before the deadline it has now.
  const TraceValue* name = record.Find("name");
  if (name == nullptr || !std::holds_alternative<std::string>(*name)) return;
  for (Form* form : app_->forms()) {
    if (!form->IsLoaded()) continue;
    for (Control* control : form->controls()) {
      auto* timer = dynamic_cast<Timer*>(control);
      if (timer == nullptr || !timer->Running() || timer->Name() != std::get<std::string>(*name))
        continue;
      const std::optional<std::int64_t> deadline = timer->Deadline();
      const int interval = timer->Interval();
      if (deadline && *deadline - interval > record.t)
        throw std::logic_error("timer " + timer->Name() + " fired at " + std::to_string(record.t) +
                               " ms, before its deadline " + std::to_string(*deadline - interval) +
                               " ms");
      return;
    }
  }
}

std::string SimSession::TraceJson() const {
  std::string out;
  for (const TraceRecord& record : trace_) {
    out += ToJsonLine(record);
    out += '\n';
  }
  return out;
}

void SimSession::Run(const Scenario& scenario, const std::string& png_dir) {
  for (const Step& step : scenario.steps) {
    if (Ended()) break;
    current_line_ = step.line;
    try {
      switch (step.command) {
        case Command::kScreen:
          host_.SetScreenSize({static_cast<int>(step.a), static_cast<int>(step.b)});
          break;
        case Command::kOtherCopy:
          host_.SetAnotherCopyRunning(true);
          break;
        case Command::kWav:
          host_.SetWavPresent(step.flag);
          break;
        case Command::kExitWindows:
          host_.SetExitWindowsRefused(step.flag);
          break;
        case Command::kFailWindow:
          FailWindow(step.arg);
          break;
        case Command::kAnswer:
          host_.QueueAnswer(step.flag);
          break;
        case Command::kStart:
          Start(step.arg);
          break;
        case Command::kWait:
          Note(step.text);
          Wait(step.a);
          break;
        case Command::kKey:
          Note(step.text);
          for (const InputEvent& event : step.keys) Queue(event);
          RunDue();
          break;
        case Command::kMove:
          Note(step.text);
          Move(static_cast<int>(step.a), static_cast<int>(step.b));
          break;
        case Command::kClick:
          Note(step.text);
          Click(static_cast<int>(step.a), static_cast<int>(step.b));
          break;
        case Command::kDblClick:
          Note(step.text);
          DblClick(static_cast<int>(step.a), static_cast<int>(step.b));
          break;
        case Command::kExpose:
          Note(step.text);
          Expose();
          break;
        case Command::kPng: {
          Note(step.text);
          const std::filesystem::path dir(png_dir.empty() ? "." : png_dir);
          std::filesystem::create_directories(dir);
          Png((dir / (step.arg + ".png")).string());
          break;
        }
      }
    } catch (const ScenarioError& e) {
      if (e.line() != 0) throw;
      throw ScenarioError(step.line, e.reason());
    }
  }
  current_line_ = 0;
}

}  // namespace ui::sim
