// Carrying out a fuzzing run: each generated line is parsed by the real scenario parser and run
// through Session::Run as doodlix-sim would, so the written scenario replays the same run.
#include "tests/fuzz/fuzz_run.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "startup/program.h"
#include "ui/layer/control_side.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/layer/form_side.h"

namespace doodlix::fuzz {

namespace {

using ui::sim::Command;
using ui::sim::Scenario;
using ui::sim::Step;

// Runs a scenario on a CheckedSession, which joins a simulated session to a checker, and gathers
// the outcome in a RunResult. RunSeed builds its scenario as it goes, asking the generator for
// lines that fit what ViewOf sees on screen, while RunScenario takes steps already parsed. Both
// first draw the RunFacts from the scenario, because the checker needs them when it is
// constructed, and both close with Finish. With checking on, the checker hears every trace record
// and is also called around each step, except for start and the settings that IsSetting picks out.
bool IsSetting(Command c) {
  return c == Command::kScreen || c == Command::kOtherCopy || c == Command::kWav || c == Command::kExitWindows ||
         c == Command::kFailWindow;
}

// Also called after a run that threw, so the violations and causes found up to that point are
// kept. The clock is read only once the session has started; a run that never got there reports 0
// ms.
void Finish(RunResult& result, CheckedSession& w) {
  result.violations = w.checker.violations();
  result.program_ms = w.session.Started() ? w.session.Now() : 0;
  result.ended = w.session.Ended();
  result.end_cause = w.checker.end_cause();
  result.reached = w.checker.reached();
}

// FailingScenarioFile puts the problem in a "#" line; a line break inside it would turn the rest
// into a scenario line.
std::string OneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

}  // namespace

// An error outranks violations, and an empty result means that neither was found.
std::string RunResult::Problem() const {
  if (!error.empty()) return OneLine(error);
  if (!violations.empty()) return OneLine(violations.front().rule + ": " + violations.front().detail);
  return {};
}

std::string RunResult::FailingScenarioFile() const {
  // Searching with the line break in front matches the prefix only at the start of a line.
  const bool in_tick = scenario.find(std::string("\n") + kInTickPrefix) != std::string::npos;
  return "# doodlix-fuzz --seed " + std::to_string(seed) + " found: " + Problem() + "\n" +
         (in_tick ? "# Its '# in-tick' lines type keys inside a timer's tick, which doodlix-sim cannot do: replay\n"
                    "# with doodlix-fuzz --seed " + std::to_string(seed) + "; doodlix-sim runs the rest.\n"
                  : "# Replay with: doodlix-sim THIS_FILE\n") +
         scenario;
}

// When a setting is repeated the last one wins; what the scenario does not mention keeps the
// default in RunFacts.
RunFacts FactsOf(const Scenario& scenario) {
  RunFacts facts;
  for (const Step& step : scenario.steps) {
    switch (step.command) {
      case Command::kScreen: facts.screen = {static_cast<int>(step.a), static_cast<int>(step.b)}; break;
      case Command::kOtherCopy: facts.other_copy = true; break;
      case Command::kExitWindows: facts.exit_refused = step.flag; break;
      case Command::kFailWindow: facts.fail_window = step.arg; break;
      case Command::kStart: facts.command_line = step.arg; break;
      default: break;
    }
  }
  return facts;
}

// Both trace callbacks capture `this`, so the object must stay at one address while the session
// lives.
CheckedSession::CheckedSession(const RunFacts& facts, bool check)
    : checker(session, facts),
      checking_(check),
      screen_prefix_("screen " + std::to_string(facts.screen.w) + " " + std::to_string(facts.screen.h) +
                     "\nstart\n") {
  if (check) session.OnTrace([this](const ui::TraceRecord& r) { checker.OnRecord(r); });
  session.OnTrace([this](const ui::TraceRecord& r) {
    if (in_tick_keys_.empty() || r.ev != "tick" || r.Str("name") != in_tick_timer_) return;
    // The keys are taken out and cleared before session.Key is called, so a later tick of the same
    // timer, or a record made during the call, finds none left and they are typed once.
    const std::string keys = std::move(in_tick_keys_);
    in_tick_keys_.clear();
    if (checking_) checker.InjectedKeys(ui::sim::KeyEvents(keys));
    session.Key(keys);  // from inside the run: queued for the handler's next yield
  });
}

// The checks before and after are for events only; start has its own check afterwards, since there
// is no running program to look at before it.
void CheckedSession::Step(const ui::sim::Step& step) {
  const bool around = checking_ && step.command != Command::kStart && !IsSetting(step.command);
  if (around) checker.BeforeStep(step);
  session.Run(Scenario{{step}});
  if (checking_ && step.command == Command::kStart) checker.AfterStart();
  if (around) checker.AfterStep(step);
}

// Splits what follows the prefix at the first ": ", so "tmrA: x" there arms the keys "x" for the
// timer "tmrA". Nothing is run yet. A line without the separator gives false and goes on to the
// parser.
bool CheckedSession::TakeInTick(const std::string& line) {
  const std::string prefix = kInTickPrefix;
  if (line.rfind(prefix, 0) != 0) return false;
  const std::size_t colon = line.find(": ", prefix.size());
  if (colon == std::string::npos) return false;
  in_tick_timer_ = line.substr(prefix.size(), colon - prefix.size());
  in_tick_keys_ = line.substr(colon + 2);
  ui::sim::KeyEvents(in_tick_keys_);  // a bad key name shows here, not inside the run
  return true;
}

void CheckedSession::Line(const std::string& line, int number) {
  if (TakeInTick(line)) return;
  // The parser takes whole scenarios, so the line is put after a screen and a start line; only the
  // last step, the line's own, is run.
  Scenario one = ui::sim::ParseScenario(screen_prefix_ + line);
  ui::sim::Step step = one.steps.back();
  // The parser saw a text of three lines; messages need the line's place in the full scenario.
  step.line = number;
  Step(step);
  in_tick_keys_.clear();  // only for the line right after
}

View ViewOf(doodlix::sim::Session& session) {
  View v;
  if (!session.Started() || session.Ended()) return v;
  Program& p = session.program();
  v.saver_shown = p.frmDoodlix.Visible();
  v.about_shown = p.frmAboutDoodlix.Visible();
  if (v.about_shown) {
    // Where the window really is on the simulated screen, and the parts' places inside it.
    const ui::Rect client = session.host().LayoutOf(ui::FormSide::WindowId(p.frmAboutDoodlix)).client;
    // A client area at (100, 80) puts a part at (10, 20) on the screen at (110, 100), its size
    // unchanged.
    const auto on_screen = [&client](const ui::Rect& r) { return ui::Rect{client.x + r.x, client.y + r.y, r.w, r.h}; };
    v.about_client = client;
    v.ok_button = on_screen(ui::ControlSide::BoundsPx(p.frmAboutDoodlix.cmdOk));
    v.emblem = on_screen(ui::ControlSide::BoundsPx(p.frmAboutDoodlix.picUfoGo));
  }
  return v;
}

RunResult RunSeed(std::uint64_t seed, const Limits& limits, std::string* trace_json) {
  RunResult result;
  result.seed = seed;
  ScenarioGen gen(seed);
  result.scenario = gen.Header();
  Scenario head;
  try {
    head = ui::sim::ParseScenario(result.scenario);
  } catch (const ui::sim::ScenarioError& e) {
    result.error = std::string("the generator wrote a bad header: ") + e.what();
    // No session exists yet, so this returns without Finish and leaves `trace_json` untouched.
    return result;
  }
  auto w = std::make_unique<CheckedSession>(FactsOf(head), true);
  w->checker.Ignore(limits.ignore);
  // A header with 4 line breaks gives 4, and the first generated line then becomes number 5.
  int line_number = static_cast<int>(std::count(result.scenario.begin(), result.scenario.end(), '\n'));
  std::string current;
  try {
    for (const Step& step : head.steps) {
      current = step.text;
      w->Step(step);
    }
    while (result.events < limits.max_events && !w->Stop()) {
      const std::int64_t time_left = limits.max_time_ms - w->session.Now();
      if (time_left <= 0) break;
      for (const std::string& line : gen.Next(ViewOf(w->session), time_left)) {
        // Next can return several lines, so the event limit and Stop are tested again before each
        // one.
        if (result.events >= limits.max_events || w->Stop()) break;
        current = line;
        // Added before the line runs, so a line that throws is still in the saved scenario.
        result.scenario += line + "\n";
        ++line_number;
        ++result.events;
        w->Line(line, line_number);
      }
    }
  } catch (const ui::sim::ScenarioError& e) {
    result.error = "line " + std::to_string(line_number) + " '" + current + "': scenario error: " + e.reason();
  } catch (const std::exception& e) {
    result.error = "line " + std::to_string(line_number) + " '" + current + "': " + e.what();
  }
  Finish(result, *w);
  if (trace_json != nullptr) *trace_json = w->session.TraceJson();
  return result;
}

RunResult RunScenario(const Scenario& scenario, bool check, const std::set<std::string>& ignore) {
  RunResult result;
  auto w = std::make_unique<CheckedSession>(FactsOf(scenario), check);
  w->checker.Ignore(ignore);
  for (const Step& step : scenario.steps) {
    if (w->Stop()) break;
    try {
      w->Step(step);
    } catch (const ui::sim::ScenarioError& e) {
      result.error = std::string("scenario error: ") + e.what();
      break;
    } catch (const std::exception& e) {
      result.error = "line " + std::to_string(step.line) + ": " + e.what();
      break;
    }
    // Counts only steps that finished, leaving out answers; RunSeed counts every generated line
    // before it runs.
    if (step.command != Command::kStart && !IsSetting(step.command) && step.command != Command::kAnswer) ++result.events;
  }
  Finish(result, *w);
  return result;
}

}  // namespace doodlix::fuzz
