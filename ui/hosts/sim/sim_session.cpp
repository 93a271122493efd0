// Drives one simulated run through the layer's loop: the clock moves only when all work due so far
// is done.
#include "ui/hosts/sim/sim_session.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <variant>

#include "ui/layer/control_side.h"
#include "ui/form.h"
#include "ui/layer/form_side.h"
#include "ui/layer/layer.h"

namespace ui::sim {

namespace {

// Counts nesting so input methods know whether they are called from inside a run.
class Depth {
 public:
  explicit Depth(int& depth) : depth_(depth) { ++depth_; }
  ~Depth() { --depth_; }
  Depth(const Depth&) = delete;
  Depth& operator=(const Depth&) = delete;

 private:
  int& depth_;
};

}  // namespace

SimSession::SimSession(SimProgram program) : program_description_(std::move(program)) {}

SimSession::~SimSession() {
  // The program's forms refer to the App, and both to the host: take them down in that order.
  const bool ended = Ended();
  program_.reset();
  app_.reset();
  if (recorder_) recorder_->Finish(ended);
}

bool SimSession::Ended() const { return app_ && LayerOf(*app_).Ended(); }

void SimSession::RequireStarted(const char* what) const {
  if (!app_) throw std::logic_error(std::string(what) + " before the program was started");
}

void SimSession::Start(std::string command_line) {
  StartProgram(std::move(command_line));
  RunDue();
}

void SimSession::RunToEnd(std::string command_line) {
  StartProgram(std::move(command_line));
  const Depth depth(running_);
  LayerOf(*app_).RunUntil(std::nullopt);
}

void SimSession::StartProgram(std::string command_line) {
  if (app_) throw std::logic_error("the program was started twice");
  Host* host = &host_;
  if (record_out_) {
    recorder_ = std::make_unique<RecordHost>(host_, std::make_unique<RecordWriter>(record_out_, command_line, 0));
    host = recorder_.get();
  }
  app_ = std::make_unique<App>(*host, std::move(command_line), &sink_);
  program_ = program_description_.create(*app_);
  if (!fail_form_.empty()) {
    Form* failing = nullptr;
    for (Form* form : LayerOf(*app_).forms())
      if (form->Name() == fail_form_) failing = form;
    if (!failing) throw ScenarioError(0, "no form named '" + fail_form_ + "'");
    host_.SetOpenWindowFailure(
        [failing](WindowId id, const WindowLayout&) { return FormSide::WindowId(*failing) == id; });
  }
  {
    const Depth depth(running_);
    LayerOf(*app_).Start([this] { program_->Main(); });
  }
}

void SimSession::RunUntil(std::int64_t t) {
  RequireStarted("RunUntil");
  // From an observer this would dispatch inside a handler that is running: not what any host does.
  if (running_ > 0) throw std::logic_error("RunUntil, Wait or RunDue called from inside a run");
  if (t < host_.NowMs())
    throw std::logic_error("RunUntil(" + std::to_string(t) + ") is before now (" +
                           std::to_string(host_.NowMs()) + ")");
  // The moment is an event of the loop, not a limit of its wait: the host is asked to wait for what
  // a run driven once waits for.
  host_.Schedule(t, [this] { LayerOf(*app_).ReturnAtNextWait(); });
  RunLoop();
  // An ended program leaves the clock where it ended; the run's time still passes.
  if (host_.NowMs() < t) host_.AdvanceTo(t);
  host_.ClearEvents();
}

void SimSession::RunLoop() {
  try {
    const Depth depth(running_);
    LayerOf(*app_).RunUntil(std::nullopt);
  } catch (...) {
    host_.ClearEvents();
    throw;
  }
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
  if (running_ == 0) RunDue();
}

void SimSession::Key(std::string_view keys) {
  RequireStarted("Key");
  for (const InputEvent& event : KeyEvents(keys)) Queue(event);
  if (running_ == 0) RunDue();
}

void SimSession::Move(int x, int y) {
  RequireStarted("Move");
  host_.QueuePointer(InputEvent::Kind::kMouseMove, x, y);
  if (running_ == 0) RunDue();
}

void SimSession::Click(int x, int y) {
  RequireStarted("Click");
  host_.QueuePointer(InputEvent::Kind::kClick, x, y);
  if (running_ == 0) RunDue();
}

void SimSession::DblClick(int x, int y) {
  RequireStarted("DblClick");
  host_.QueuePointer(InputEvent::Kind::kDblClick, x, y);
  if (running_ == 0) RunDue();
}

void SimSession::Expose() {
  RequireStarted("Expose");
  for (Form* form : LayerOf(*app_).forms()) {
    if (form->Name() != program_description_.expose_form || !form->IsLoaded()) continue;
    InputEvent event;
    event.kind = InputEvent::Kind::kExpose;
    event.window = FormSide::WindowId(*form);
    Input(event);
    return;
  }
}

void SimSession::Note(std::string_view line) {
  TraceRecord record;
  record.t = host_.NowMs();
  record.ev = "input";
  record.fields.emplace_back("line", std::string(line));
  Record(record);
}

void SimSession::Record(const TraceRecord& record) {
  if (record.t < last_record_t_)
    throw std::logic_error("trace time went back from " + std::to_string(last_record_t_) + " to " +
                           std::to_string(record.t) + " ms at '" + record.ev + "'");
  last_record_t_ = record.t;
  const TraceRecord* stored = &record;
  if (keep_trace_) {
    trace_.push_back(record);
    stored = &trace_.back();
  }
  // Observers may add observers; index so that a reallocation cannot bite.
  for (std::size_t i = 0; i < observers_.size(); ++i) {
    const auto observer = observers_[i];
    observer(*stored);
  }
}

void SimSession::RequireKept() const {
  if (!keep_trace_) throw std::logic_error("the trace was not kept (KeepTrace before Start)");
}

const std::vector<TraceRecord>& SimSession::Trace() const {
  RequireKept();
  return trace_;
}

std::string SimSession::TraceJson() const {
  RequireKept();
  std::string out;
  for (const TraceRecord& record : trace_) {
    out += ToJsonLine(record);
    out += '\n';
  }
  return out;
}

namespace {

// Where a png line's screenshot goes; the folder is made when missing.
std::string PngPath(const std::string& png_dir, const std::string& name) {
  const std::filesystem::path dir(png_dir.empty() ? "." : png_dir);
  std::filesystem::create_directories(dir);
  return (dir / (name + ".png")).string();
}

}  // namespace

void SimSession::Run(const Scenario& scenario, const std::string& png_dir) {
  auto step = scenario.steps.begin();
  // Before the program starts, the settings (and answers queued for a box at start) apply at once.
  for (; !app_ && step != scenario.steps.end(); ++step) {
    current_line_ = step->line;
    try {
      if (step->command == Command::kStart)
        StartProgram(step->arg);
      else
        Apply(*step, png_dir);
    } catch (const ScenarioError& e) {
      if (e.line() != 0) throw;
      throw ScenarioError(step->line, e.reason());
    }
  }
  if (!app_ || Ended()) {
    current_line_ = 0;
    return;
  }
  // Every later line is an event of the one loop at its moment: a wait line's moment is where the
  // waits before it end, and the next line's is where it ends.
  std::int64_t at = Now();
  for (; step != scenario.steps.end(); ++step) {
    const Step* line = &*step;
    host_.Schedule(at, [this, line, png_dir] {
      current_line_ = line->line;
      Apply(*line, png_dir);
    });
    if (line->command == Command::kWait) at += line->a;
  }
  // After the last line the loop returns, once what is due then has run.
  host_.Schedule(at, [this] { LayerOf(*app_).ReturnAtNextWait(); });
  try {
    RunLoop();
  } catch (const ScenarioError& e) {
    if (e.line() != 0) throw;
    throw ScenarioError(current_line_, e.reason());
  }
  // A program that ended during a wait leaves the clock where it ended; the wait's time still passes.
  if (const std::optional<std::int64_t> next = host_.NextEventTime(); next && *next > Now()) host_.AdvanceTo(*next);
  host_.ClearEvents();
  current_line_ = 0;
}

void SimSession::Apply(const Step& step, const std::string& png_dir) {
  switch (step.command) {
    case Command::kScreen:
      host_.SetScreenSize({static_cast<int>(step.a), static_cast<int>(step.b)});
      break;
    case Command::kOtherCopy:
      host_.SetAnotherCopyRunning(true);
      break;
    case Command::kWav:
      host_.SetSoundFilePresent(program_description_.sound_file, step.flag);
      break;
    case Command::kExitWindows:
      host_.SetEndSessionRefused(step.flag);
      break;
    case Command::kFailWindow:
      FailWindow(step.arg);
      break;
    case Command::kAnswer:
      host_.QueueAnswer(step.flag);
      break;
    case Command::kStart:
      throw std::logic_error("a second start line");  // the parser allows one
    case Command::kWait:
      Note(step.text);
      break;
    case Command::kKey:
      Note(step.text);
      for (const InputEvent& event : step.keys) Queue(event);
      break;
    case Command::kMove:
      Note(step.text);
      host_.QueuePointer(InputEvent::Kind::kMouseMove, static_cast<int>(step.a), static_cast<int>(step.b));
      break;
    case Command::kClick:
      Note(step.text);
      host_.QueuePointer(InputEvent::Kind::kClick, static_cast<int>(step.a), static_cast<int>(step.b));
      break;
    case Command::kDblClick:
      Note(step.text);
      host_.QueuePointer(InputEvent::Kind::kDblClick, static_cast<int>(step.a), static_cast<int>(step.b));
      break;
    case Command::kExpose:
      Note(step.text);
      Expose();
      break;
    case Command::kPng:
      Note(step.text);
      Png(PngPath(png_dir, step.arg));
      break;
    case Command::kMsgBoxPng:
      host_.QueueMessageBoxScreenshot(PngPath(png_dir, step.arg));
      break;
  }
}

}  // namespace ui::sim
