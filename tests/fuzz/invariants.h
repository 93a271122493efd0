// The rules every run of the program keeps, checked as it runs: each trace record as it is written,
// and the state of the simulated session before and after every scenario step. The rules come from
// what the program is meant to do (how it may end, what its windows show, when they open and
// close), not from how its code happens to do it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/geometry.h"
#include "ui/hosts/sim/scenario.h"
#include "apps/doodlix-sim/doodlix_sim.h"
#include "ui/layer/trace.h"

namespace doodlix::fuzz {

// What the scenario set up before start.
struct RunFacts {
  ui::Size screen{640, 480};
  bool other_copy = false;
  bool exit_refused = false;
  std::string fail_window;
  std::string command_line;
};

// "/c" in either letter case, with the blanks some desktops put around it: the about window alone.
bool IsConfigureMode(const std::string& command_line);

struct Violation {
  std::string rule;    // a short name, for grouping findings
  std::string detail;  // what was expected and what came, with the time and record
};

class InvariantChecker {
 public:
  // Watches the session's trace from now on; attach before the session starts.
  InvariantChecker(doodlix::sim::Session& session, RunFacts facts);

  // Rules (by name) whose violations are not recorded, to look past a finding already known.
  void Ignore(std::set<std::string> rules) { ignored_ = std::move(rules); }

  // Every trace record, in order. Called by the session's observer; tests may feed records too.
  void OnRecord(const ui::TraceRecord& record);
  // After start and its time-0 work, before the first step.
  void AfterStart();
  // Around each step of the scenario that runs after start.
  void BeforeStep(const ui::sim::Step& step);
  void AfterStep(const ui::sim::Step& step);
  // Input queued from inside a tick of the step now running (the runner's in-tick input): it may
  // open and close windows while time passes, and end the program as typed keys do.
  void InjectedKeys(const std::vector<ui::InputEvent>& events);

  const std::vector<Violation>& violations() const { return violations_; }
  bool ok() const { return violations_.empty(); }
  // How the program ended, once it has: "other copy", "start-up error", "OK", "countdown",
  // "long time-out", "ExitWindows", "window failure"; empty while it runs or when no allowed way
  // fits (a violation then says so).
  const std::string& end_cause() const { return end_cause_; }
  // How often each rule that says what must happen found its cause (a 9th move on the saver, a
  // click on OK...), to show which parts of the rules a set of runs reached.
  const std::map<std::string, int>& reached() const { return reached_; }

 private:
  enum class Phase { kBeforeStart, kStart, kStep };

  void Fail(const std::string& rule, const std::string& detail);
  void Fail(const std::string& rule, const ui::TraceRecord& record, const std::string& detail);
  bool Loaded(const std::string& form) const { return loaded_.count(form) != 0; }
  // The form a control belongs to, or the name itself for a form; empty when unknown.
  std::string FormOf(const std::string& name);
  void OnLoad(const ui::TraceRecord& r);
  void OnUnload(const ui::TraceRecord& r);
  void OnBlit(const ui::TraceRecord& r);
  void OnText(const ui::TraceRecord& r);
  void OnTick(const ui::TraceRecord& r);
  void OnEnd(const ui::TraceRecord& r);
  void CheckCountdownPair(const std::string& when);
  void CheckShownTexts();
  std::string EndCause(const ui::TraceRecord& end);
  std::optional<ui::Rect> OkButtonOnScreen();
  bool AboutVisible();
  bool SaverVisible();

  doodlix::sim::Session& session_;
  RunFacts facts_;
  bool configure_ = false;
  Phase phase_ = Phase::kBeforeStart;
  std::vector<Violation> violations_;
  std::set<std::string> ignored_;
  std::map<std::string, int> reached_;

  // ---- From the trace
  std::map<std::string, std::string> form_of_;  // control or form name -> form name
  std::size_t records_ = 0;
  std::int64_t last_t_ = 0;
  bool ended_ = false;
  std::string end_cause_;
  std::string prev_ev_;           // the record before the current one
  std::string prev_name_;         // its "name" field, for ticks
  bool prev_exit_windows_true_ = false;
  std::set<std::string> loaded_;
  int loads_ = 0;
  std::int64_t about_loaded_at_ = -1;
  bool about_shown_in_step_ = false;
  std::string counter_ = " ";     // txtCounter and txtSeconds of the current load of the about window
  std::string seconds_ = " ";
  int last_count_ = 0;            // the last two-digit counter value of this load, 0 for none
  bool emblem_stopped_ = false;
  std::string last_pointer_ = "0";
  std::int64_t cursor_count_ = 0;
  int long_out_ticks_ = 0;
  std::string tick_;              // the timer of the tmrDoodlix/tmrEnd tick now running, or empty
  std::set<std::string> unloaded_in_tick_;
  int stamps_in_tick_ = 0;
  std::int64_t last_stamp_or_load_ = 0;  // of the saver window
  bool final_tick_seen_ = false;  // a tmrEnd tick came while the counter showed "01"
  bool exit_windows_true_ = false;
  bool yes_to_exit_box_ = false;  // in this step
  bool saver_painted_ = false;    // since the saver was last shown
  int moves_ = 0;                 // mouse moves on the saver since the count was last cleared

  // ---- The step now running
  const ui::sim::Step* step_ = nullptr;
  std::int64_t step_start_t_ = 0;
  bool step_about_visible_ = false;
  bool step_saver_visible_ = false;
  std::optional<ui::Rect> step_ok_;
  bool step_unloaded_saver_ = false;
  bool about_unloaded_in_step_ = false;
  int step_move_number_ = 0;      // which counted move this move step is, 0 when it does not count
  std::vector<ui::InputEvent> injected_;  // in-tick input of this step
  bool injected_about_visible_ = false;   // the about window was up when it came
  int saver_causes_ = 0;          // injected keys that may bring the saver back (Ctrl+Shift+R)
  int about_causes_ = 0;          // injected keys that may end the saver (characters)
};

}  // namespace doodlix::fuzz
