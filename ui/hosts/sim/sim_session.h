// One simulated run of a program: the simulation host, the trace, the layer's App and the program
// the session is given, driven on a virtual clock through the layer's one loop. doodlix-sim runs
// scenario files through it; tests use it directly (through apps/doodlix-sim/doodlix_sim.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/app.h"
#include "ui/entry.h"
#include "ui/run/record_host.h"
#include "ui/hosts/sim/scenario.h"
#include "ui/hosts/sim/sim_host.h"
#include "ui/layer/trace.h"

namespace ui::sim {

// What the simulated machine needs to know of the program it runs.
struct SimProgram {
  // Makes the program over the App (called once, by Start).
  std::function<std::unique_ptr<ProgramInstance>(App&)> create;
  // The form an `expose` line uncovers.
  std::string expose_form;
  // The sound file that `wav present` makes exist.
  std::string sound_file;
};

class SimSession {
 public:
  explicit SimSession(SimProgram program);
  ~SimSession();
  SimSession(const SimSession&) = delete;
  SimSession& operator=(const SimSession&) = delete;

  // The host: set its switches before Start, read what the program did afterwards.
  SimHost& host() { return host_; }

  // ---- Before Start
  // Creating the window of the form with this name fails (the layer then raises a run-time error).
  void FailWindow(std::string form_name) { fail_form_ = std::move(form_name); }
  // Keeps every trace record for Trace() and TraceJson(); without it records are only passed to
  // the observers, so that a long run costs no memory.
  void KeepTrace() { keep_trace_ = true; }
  // Records the run as a real host's is recorded (ui/run/record_host.h), each write handed to `out`
  // (RecordIntoString keeps it in a string):
  // the program runs on the simulation host through the recording wrapper, and the record ends
  // with the session (with its end line only if the program ended). The record replays exactly
  // however the session is driven: Run's lines are events of the one loop, and RunUntil (with
  // Wait, Key, ... after it) leaves the loop at its wait and enters it there again, as if the
  // host's wait had lasted, so the host is asked what a run driven once is asked.
  void RecordTo(RecordOutput out) { record_out_ = std::move(out); }

  // ---- Running
  // Creates the App and the program with this command line, calls the start routine at time 0 and
  // runs everything it leaves due at time 0. Throws std::logic_error when called twice, and
  // ScenarioError when FailWindow names no form.
  void Start(std::string command_line = "");
  // Starts the program as Start does, then runs the loop once until the program ends, as
  // ui::RunProgram does on a real host: input comes from trace observers queuing it (Key, Move,
  // ...), and waiting jumps the clock to the next deadline (std::logic_error if there is none and
  // no input is queued).
  void RunToEnd(std::string command_line = "");
  bool Started() const { return app_ != nullptr; }
  // The program has ended.
  bool Ended() const;
  std::int64_t Now() { return host_.NowMs(); }
  // Runs the layer's loop up to and including time t (an event of the loop at t, after the timers
  // due then); the clock is then t. Stops early when the program ends. Not to be called from a
  // trace observer (std::logic_error).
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
  // The program's expose form is uncovered: it gets its background back and a Paint. Does nothing
  // while that form is not loaded.
  void Expose();
  // Any event, as it is.
  void Input(const InputEvent& event);

  // ---- Trace
  // Writes {"t":..,"ev":"input","line":..}, as doodlix-sim does before each input, wait or png line.
  void Note(std::string_view line);
  // Called for every record as it happens; the observer may queue input (see above).
  void OnTrace(std::function<void(const TraceRecord&)> observer) {
    observers_.push_back(std::move(observer));
  }
  // The records so far (std::logic_error unless KeepTrace was called).
  const std::vector<TraceRecord>& Trace() const;
  // The trace as JSON Lines, each line ended by "\n" (std::logic_error unless KeepTrace was called).
  std::string TraceJson() const;

  // ---- Screen
  Surface Screenshot() { return host_.Compose(); }
  // Writes a PNG screenshot to path.
  void Png(const std::string& path) { host_.Screenshot(path); }

  // ---- The parts (valid after Start)
  App& app() { return *app_; }
  ProgramInstance& program_instance() { return *program_; }

  // ---- Scenarios
  // Carries out a parsed scenario from the top: the settings and start at once, then each line as
  // an event of the one loop at its moment (where the waits before it end), until the scenario
  // runs out or the program ends. Lines given to a started session are events from now on. png lines write into png_dir (created when missing). A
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
  void StartProgram(std::string command_line);
  // The layer's loop, once, until an event returns it at its wait or the program ends.
  void RunLoop();
  // Carries out one scenario line; after start, as an event of the loop.
  void Apply(const Step& step, const std::string& png_dir);
  void Queue(const InputEvent& event);
  void RequireStarted(const char* what) const;
  void RequireKept() const;

  SimProgram program_description_;
  SimHost host_;
  Sink sink_{*this};
  bool keep_trace_ = false;
  std::vector<TraceRecord> trace_;
  std::int64_t last_record_t_ = 0;
  std::vector<std::function<void(const TraceRecord&)>> observers_;
  std::string fail_form_;
  RecordOutput record_out_;
  std::unique_ptr<RecordHost> recorder_;  // outlives the App, which asks through it
  std::unique_ptr<App> app_;
  std::unique_ptr<ProgramInstance> program_;
  int running_ = 0;  // depth of RunUntil/Start on the stack
  int current_line_ = 0;
};

}  // namespace ui::sim
