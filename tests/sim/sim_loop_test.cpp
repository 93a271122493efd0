// The simulation runs inside the one loop: a scenario's lines are events of the loop at their
// moments, and a session driven in steps from outside leaves and re-enters the loop at its wait.
// Either way the host is asked what a run driven once is asked, so every simulated run, recorded
// as a real host's is, replays to its own trace, times included.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apps/doodlix-sim/doodlix_sim.h"
#include "ui/hosts/sim/replay_run.h"
#include "ui/hosts/sim/scenario.h"
#include "ui/hosts/sim/sim_host.h"
#include "ui/layer/trace.h"
#include "ui/run/host_record.h"

namespace ui {
namespace {

struct Recorded {
  std::string record;
  std::vector<std::string> trace;  // the program's records: without the scenario's own input lines
  bool ended = false;
};

std::vector<std::string> ProgramTrace(const std::vector<TraceRecord>& trace) {
  std::vector<std::string> out;
  for (const TraceRecord& r : trace)
    if (r.ev != "input") out.push_back(ToJsonLine(r));
  return out;
}

Recorded RecordSession(const std::function<void(doodlix::sim::Session&)>& drive) {
  Recorded r;
  {
    doodlix::sim::Session session;
    session.RecordTo(RecordIntoString(r.record));
    drive(session);
    r.trace = ProgramTrace(session.Trace());
    r.ended = session.Ended();
  }  // the record is finished with the session
  return r;
}

struct Replayed {
  std::vector<std::string> trace;
  sim::ReplayOutcome outcome;
  std::string error;
};

Replayed Replay(const std::string& record) {
  Replayed out;
  std::vector<TraceRecord> trace;
  sim::ReplayRun run(doodlix::sim::Program(), record);
  run.OnTrace([&trace](const TraceRecord& r) { trace.push_back(r); });
  try {
    out.outcome = run.Run();
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  out.trace = ProgramTrace(trace);
  return out;
}

std::string Moves(int count) {
  std::string lines;
  for (int i = 1; i <= count; ++i) lines += "move " + std::to_string(40 * i) + " " + std::to_string(30 * i) + "\n";
  return lines;
}

TEST(SimLoop, ARecordedScenarioReplaysToItsTrace) {
  struct Case {
    const char* what;
    std::string scenario;
    bool ends;  // the program ends within the scenario, so the record has its end
  };
  const std::vector<Case> cases = {
      {"saver, about, back to the saver, ended from the about window",
       "screen 800 600\nstart\nwait 3000\nkey a\nwait 2500\nkey ctrl+shift+R\nwait 700\n" + Moves(12) +
           "wait 500\nkey ctrl+shift+Q\nwait 100\n",
       true},
      {"configure mode with its sound, ended by its button", "wav present\nstart /c\nwait 1500\nkey enter\nwait 100\n",
       true},
      {"the about window counted down to the end", "start\nwait 3000\nkey a\nwait 60000\n", true},
      {"lines at one moment and a burst of keys", "start\nwait 1200\nkey a b c\nkey d\nmove 5 5\nwait 0\nwait 800\n",
       false},
      {"the scenario ends while the saver still runs", "start\nwait 5000\nkey a\nwait 2000\n", false},
      {"a program that ends before its scenario", "start /c\nwait 500\nkey ctrl+shift+Q\nwait 9000\nkey a\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const sim::Scenario scenario = sim::ParseScenario(c.scenario);
    const Recorded recorded = RecordSession([&](doodlix::sim::Session& s) { s.Run(scenario); });
    ASSERT_EQ(recorded.ended, c.ends);
    ASSERT_GT(recorded.trace.size(), 10u);
    const Replayed replayed = Replay(recorded.record);
    ASSERT_EQ(replayed.error, "");
    EXPECT_EQ(replayed.outcome.cut, !c.ends) << "a record ends where its run ended";
    EXPECT_EQ(replayed.trace, recorded.trace);
  }
}

TEST(SimLoop, ASessionDrivenInStepsFromOutsideReplaysExactly) {
  // Each Wait, Key and Move leaves the loop and enters it again: the record must not show it.
  const Recorded recorded = RecordSession([](doodlix::sim::Session& s) {
    s.host().SetScreenSize({800, 600});
    s.Start();
    s.Wait(3000);
    s.Key("a");
    s.Wait(2500);
    s.Key("ctrl+shift+R");
    s.RunDue();
    s.Wait(700);
    for (int i = 1; i <= 12; ++i) s.Move(40 * i, 30 * i);
    s.Wait(500);
    s.Key("ctrl+shift+Q");
  });
  ASSERT_TRUE(recorded.ended);
  const Replayed replayed = Replay(recorded.record);
  ASSERT_EQ(replayed.error, "");
  EXPECT_FALSE(replayed.outcome.cut);
  EXPECT_EQ(replayed.trace, recorded.trace);
}

TEST(SimLoop, AnEventRunsWhenTheLoopWaitsAndAfterTheTimersOfItsMoment) {
  sim::SimHost host;
  std::vector<std::string> ran;
  host.Schedule(100, [&] { ran.push_back("b@" + std::to_string(host.NowMs())); });
  host.Schedule(40, [&] { ran.push_back("a@" + std::to_string(host.NowMs())); });
  host.Schedule(100, [&] { ran.push_back("c@" + std::to_string(host.NowMs())); });
  host.WaitForWork(100);  // a timer due at 100 runs before the events of 100; the one at 40 first
  EXPECT_EQ(ran, (std::vector<std::string>{"a@40"}));
  host.WaitForWork(100);
  EXPECT_EQ(host.NowMs(), 100);
  EXPECT_EQ(ran.size(), 1u) << "events of the timer's moment wait for it";
  host.WaitForWork(150);
  host.WaitForWork(std::nullopt);  // no deadline: the next event is the work
  EXPECT_EQ(ran, (std::vector<std::string>{"a@40", "b@100", "c@100"})) << "one at a time, as scheduled";
  InputEvent key;
  host.Schedule(120, [&] { ran.push_back("d"); });
  host.QueueInput(key);
  host.WaitForWork(std::nullopt);
  EXPECT_EQ(ran.size(), 3u) << "pending input comes before any event";
  EXPECT_FALSE(host.NextEventTime() == std::nullopt);
}

}  // namespace
}  // namespace ui
