// One simulated run of the program: the simulation host, an in-memory trace, the layer's App and
// the program itself, driven on a virtual clock. Tests use it directly; doodlix-sim runs scenario
// files through it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/app.h"
#include "ui/sim/scenario.h"
#include "ui/sim/sim_host.h"
#include "ui/trace.h"

namespace doodlix {
class Program;
}

namespace ui::sim {

class SimSession {
 public:
  SimSession();
  ~SimSession();
  SimSession(const SimSession&) = delete;
  SimSession& operator=(const SimSession&) = delete;

  // The host: set its switches before Start, read what the program did afterwards.
  SimHost& host() { return host_; }

  // ---- Before Start
  // Creating the window of the form with this name fails (the layer then raises a run-time error).
  void FailWindow(std::string form_name) { fail_form_ = std::move(form_name); }

  // ---- Running
  // Creates the App and the Program with this command line, calls the start routine at time 0 and
  // runs everything it leaves due at time 0. Throws std::logic_error when called twice, and
  // ScenarioError when FailWindow names no form.
  void Start(std::string command_line = "");
  bool Started() const { return app_ != nullptr; }
  // The program has ended (App::Ended).
  bool Ended() const { return app_ && app_->Ended(); }
  std::int64_t Now() { return host_.NowMs(); }
  // Runs all that is pending or due, moving the clock from deadline to deadline, up to and
  // including time t; the clock is then t. Stops early when the program ends. Not to be called from
  // a trace observer (std::logic_error).
  void RunUntil(std::int64_t t);
  // RunUntil(Now() + ms).
  void Wait(std::int64_t ms);
  // RunUntil(Now()): everything pending or due now.
  void RunDue() { RunUntil(Now()); }

  // ---- Input. Each queues its events; called from outside a run it then runs everything due now,
  // called from a trace observer (inside a run) it only queues, so the handler that is running sees
  // the input at its next yield.
  // Types keys by name, as a scenario's key line does (throws ScenarioError for a bad key name).
  void Key(std::string_view keys);
  // Mouse events at screen pixels, aimed at the window under the point.
  void Move(int x, int y);
  void Click(int x, int y);
  void DblClick(int x, int y);
  // The saver window (frmDoodlix) is uncovered: it gets its background back and a Paint. Does
  // nothing while that form is not loaded.
  void Expose();
  // Any event, as it is.
  void Input(const InputEvent& event);

  // ---- Trace
  // Writes {"t":..,"ev":"input","line":..}, as doodlix-sim does before each input, wait or png line.
  void Note(std::string_view line);
  // Called for every record, after it is stored; the observer may queue input (see above).
  void OnTrace(std::function<void(const TraceRecord&)> observer) {
    observers_.push_back(std::move(observer));
  }
  const std::vector<TraceRecord>& Trace() const { return trace_; }
  // The trace as JSON Lines, each line ended by "\n".
  std::string TraceJson() const;

  // ---- Screen
  Surface Screenshot() { return host_.Compose(); }
  // Writes a PNG screenshot to path.
  void Png(const std::string& path) { host_.Screenshot(path); }

  // ---- The parts (valid after Start)
  App& app() { return *app_; }
  doodlix::Program& program() { return *program_; }

  // ---- Scenarios
  // Carries out a parsed scenario from the top: settings, start, then each line until the scenario
  // runs out or the program ends. png lines write into png_dir (created when missing). A
  // ScenarioError raised while a line runs carries that line's number.
  void Run(const Scenario& scenario, const std::string& png_dir = ".");
  // The scenario line Run is carrying out (0 outside Run), to report other failures with.
  int CurrentLine() const { return current_line_; }

 private:
  class Sink : public TraceSink {
   public:
    explicit Sink(SimSession& session) : session_(session) {}
    void Record(const TraceRecord& record) override { session_.Record(record); }

   private:
    SimSession& session_;
  };

  void Record(const TraceRecord& record);
  // Throws std::logic_error when a timer ticks before its deadline.
  void CheckTick(const TraceRecord& record);
  void Queue(const InputEvent& event);
  void RequireStarted(const char* what) const;

  SimHost host_;
  Sink sink_{*this};
  std::vector<TraceRecord> trace_;
  std::vector<std::function<void(const TraceRecord&)>> observers_;
  std::string fail_form_;
  std::unique_ptr<App> app_;
  std::unique_ptr<doodlix::Program> program_;
  int running_ = 0;  // depth of RunUntil/Start on the stack
  int current_line_ = 0;
};

}  // namespace ui::sim
