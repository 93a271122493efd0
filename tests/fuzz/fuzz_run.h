// One fuzzing run: a generated (or given) scenario carried out step by step on a simulation
// session, with the invariant checker watching every record and every step. Shared by the
// doodlix-fuzz driver, the GoogleTest and the libFuzzer scenario target.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/fuzz/invariants.h"
#include "tests/fuzz/scenario_gen.h"
#include "ui/hosts/sim/scenario.h"
#include "apps/doodlix-sim/doodlix_sim.h"

namespace doodlix::fuzz {

struct Limits {
  int max_events = 200;                      // scenario lines after start
  std::int64_t max_time_ms = 30 * 60 * 1000;  // program time
  std::set<std::string> ignore;               // rules not to report (see InvariantChecker::Ignore)
};

struct RunResult {
  std::uint64_t seed = 0;
  std::vector<Violation> violations;
  std::string error;       // what stopped the run early: an exception of the session, a bad line
  std::string scenario;    // the scenario file, as far as it ran
  int events = 0;          // lines after start that ran
  std::int64_t program_ms = 0;
  bool ended = false;
  std::string end_cause;
  std::map<std::string, int> reached;  // InvariantChecker::reached

  bool ok() const { return violations.empty() && error.empty(); }
  // The first violation or the error, on one line.
  std::string Problem() const;
  // The scenario with a comment on top saying what went wrong and how to run it again.
  std::string FailingScenarioFile() const;
};

// What the generator may aim at in a running session.
View ViewOf(doodlix::sim::Session& session);

// A simulation session with an invariant checker on its trace, carried out one scenario line at a
// time, and the in-tick keys waiting for their tick.
class CheckedSession {
 public:
  // facts: what the scenario's settings say; check false runs without the checker.
  CheckedSession(const RunFacts& facts, bool check);
  CheckedSession(const CheckedSession&) = delete;
  CheckedSession& operator=(const CheckedSession&) = delete;

  // Runs one parsed step (a setting, start, or a line after start) with the checks around it.
  void Step(const ui::sim::Step& step);
  // Parses one line as a scenario on a screen of this size would, and runs it; "# in-tick" lines
  // arm their keys for the next line instead. `number` is the line number it is reported with.
  void Line(const std::string& line, int number);
  // The program has ended, or (checking) a rule was broken.
  bool Stop() { return session.Ended() || (checking_ && !checker.ok()); }

  doodlix::sim::Session session;
  InvariantChecker checker;

 private:
  bool TakeInTick(const std::string& line);

  bool checking_;
  std::string screen_prefix_;
  std::string in_tick_timer_;
  std::string in_tick_keys_;
};

// Facts from a scenario's settings and start line.
RunFacts FactsOf(const ui::sim::Scenario& scenario);

// Generates the scenario of `seed` and runs it, stopping at the first violation. With trace_json
// set, the run's trace is stored there as JSON Lines (as doodlix-sim writes it).
RunResult RunSeed(std::uint64_t seed, const Limits& limits = {}, std::string* trace_json = nullptr);

// Carries out a parsed scenario step by step. With check, the invariants are watched as in
// RunSeed (except the ignored rules); without, only exceptions of the session are reported. A
// ScenarioError (a message box with no answer left, a fail-window naming no form) ends the run
// with an error starting "scenario error:".
RunResult RunScenario(const ui::sim::Scenario& scenario, bool check, const std::set<std::string>& ignore = {});

}  // namespace doodlix::fuzz
