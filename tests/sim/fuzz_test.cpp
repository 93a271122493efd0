// Checks the fuzzing of the program: a few hundred generated scenarios keep every invariant (the
// seed range is printed and can be moved with DOODLIX_FUZZ_SEED); a generated scenario written out
// replays the same trace through the scenario file path doodlix-sim uses; the checker itself
// notices each broken rule when a record or step that breaks it is fed to it on a real session;
// and the generator's bounded integers hit every value of their range and nothing outside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "apps/doodlix-sim/doodlix_sim.h"
#include "startup/program.h"
#include "tests/fuzz/fuzz_run.h"
#include "tests/fuzz/record_mutants.h"
#include "tests/fuzz/rng.h"
#include "ui/layer/control_side.h"
#include "ui/layer/form_side.h"
#include "ui/hosts/sim/scenario.h"

namespace doodlix::fuzz {
namespace {

// Enough seeds to reach every way of ending and every rule's cause many times over (see
// docs/fuzzing.md for a larger run), in shards that ctest can run side by side: each takes some
// ten seconds under AddressSanitizer.
constexpr std::uint64_t kShards = 3;
constexpr std::uint64_t kSeedsPerShard = 100;
constexpr std::uint64_t kDefaultFirstSeed = 1;

std::uint64_t FirstSeed() {
  const char* env = std::getenv("DOODLIX_FUZZ_SEED");
  if (env == nullptr || *env == 0) return kDefaultFirstSeed;
  return std::strtoull(env, nullptr, 10);
}

class FuzzSeeds : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(FuzzSeeds, GeneratedRunsKeepTheInvariants) {
  const std::uint64_t first = FirstSeed() + GetParam() * kSeedsPerShard;
  const std::uint64_t last = first + kSeedsPerShard - 1;
  std::cout << "fuzz seeds " << first << ".." << last << " (DOODLIX_FUZZ_SEED moves the first of all shards, now "
            << FirstSeed() << ")" << std::endl;
  std::set<std::string> ends;
  int failures = 0;
  for (std::uint64_t seed = first; seed <= last; ++seed) {
    const RunResult r = RunSeed(seed);
    if (r.ended) ends.insert(r.end_cause);
    if (r.ok()) continue;
    // The first few failing seeds say enough; the rest would repeat them.
    if (++failures <= 5)
      ADD_FAILURE() << "seed " << seed << ": " << r.Problem() << "\nreproduce with: doodlix-fuzz --seed " << seed;
  }
  EXPECT_EQ(failures, 0) << "seeds of " << first << ".." << last << " that broke a rule";
  // A generator that stopped reaching some way of ending would make the runs above say little.
  for (const char* way : {"OK", "countdown", "long time-out", "ExitWindows"})
    EXPECT_EQ(ends.count(way), 1u) << "no run of seeds " << first << ".." << last << " ended by " << way;
}

INSTANTIATE_TEST_SUITE_P(Shards, FuzzSeeds, ::testing::Range<std::uint64_t>(0, kShards));

TEST(FuzzRecords, MutantsOfRealRecordsEndInAClearErrorOrAReplay) {
  // Real hosts' records, cut, with lines dropped, copied, swapped and changed, numbers made huge or
  // negative: each replay ends in a malformed line named by its number, a divergence, or a replay,
  // within its time (tests/fuzz/record_mutants.h; docs/fuzzing.md has a longer run).
  const std::vector<std::string> records = ReadRecords(DOODLIX_TEST_DATA "/records");
  ASSERT_GE(records.size(), 2u);
  constexpr std::uint64_t kSeeds = 40;
  const std::uint64_t first = FirstSeed();
  long malformed = 0, diverged = 0, replayed = 0;
  for (std::uint64_t seed = first; seed < first + kSeeds; ++seed) {
    const RecordSeedResult r = RunRecordSeed(seed, records, 20);
    EXPECT_EQ(r.problem, "") << "seed " << seed << "; reproduce with: doodlix-fuzz --records tests/data/records --seed "
                             << seed;
    malformed += r.malformed;
    diverged += r.diverged;
    replayed += r.replayed;
  }
  // Mutants that all ended one way would say little about the others.
  EXPECT_GT(malformed, 50);
  EXPECT_GT(diverged, 50);
  EXPECT_GT(replayed, 20);
}

TEST(Fuzz, WrittenScenarioReplaysTheSameTrace) {
  int replayed = 0;
  for (std::uint64_t seed = 1; replayed < 8 && seed < 200; ++seed) {
    std::string trace;
    const RunResult r = RunSeed(seed, Limits{}, &trace);
    if (r.scenario.find(kInTickPrefix) != std::string::npos) continue;  // doodlix-sim cannot type inside a tick
    ++replayed;
    EXPECT_EQ(RunSeed(seed).scenario, r.scenario) << "seed " << seed << " generated another scenario the second time";
    doodlix::sim::Session sim;
    try {
      sim.Run(ui::sim::ParseScenario(r.scenario));
    } catch (const std::exception& e) {
      ADD_FAILURE() << "seed " << seed << ": the written scenario did not run: " << e.what() << "\n" << r.scenario;
      continue;
    }
    EXPECT_EQ(sim.TraceJson(), trace) << "seed " << seed << ": replaying the scenario file gave another trace\n"
                                      << r.scenario;
  }
  EXPECT_EQ(replayed, 8) << "too few seeds without in-tick input to replay";
}

// ---- The checker, fed with what a broken program would do

using Field = std::pair<std::string, ui::TraceValue>;
Field F(const char* name, const char* text) { return {name, std::string(text)}; }
Field F(const char* name, std::int64_t n) { return {name, n}; }

// A real session with a checker, and ways to tell the checker of records and steps that did not
// happen.
struct Rig {
  explicit Rig(const std::string& command_line = "", ui::Size screen = {640, 480})
      : facts{screen, false, false, "", command_line}, s(facts, true) {
    ui::sim::Step start;
    start.command = ui::sim::Command::kStart;
    start.arg = command_line;
    start.text = "start " + command_line;
    s.session.host().SetScreenSize(screen);
    s.Step(start);
  }
  // A line the program really runs.
  void Run(const std::string& line) { s.Line(line, ++line_number); }
  ui::sim::Step Parse(const std::string& line) {
    const ui::sim::Scenario one = ui::sim::ParseScenario(
        "screen " + std::to_string(facts.screen.w) + " " + std::to_string(facts.screen.h) + "\nstart\n" + line);
    ui::sim::Step step = one.steps.back();
    step.line = ++line_number;
    return step;
  }
  // Tells the checker a step begins; it keeps a reference until the step ends.
  const ui::sim::Step& Begin(const std::string& line) {
    kept.push_back(Parse(line));
    s.checker.BeforeStep(kept.back());
    return kept.back();
  }
  // A step the checker is told about, but the program never gets.
  void Pretend(const std::string& line) { s.checker.AfterStep(Begin(line)); }
  // A record the checker gets as if the program had written it (at time t, default now).
  void Feed(const std::string& ev, std::vector<Field> fields = {}, std::int64_t t = -1) {
    ui::TraceRecord r;
    r.t = t >= 0 ? t : s.session.Now();
    r.ev = ev;
    r.fields = std::move(fields);
    s.checker.OnRecord(r);
  }
  void StampAt(std::int64_t x, std::int64_t y, std::int64_t size = 34) {
    Feed("blit", {F("dst", "frmDoodlix"), F("x", x), F("y", y), F("w", size), F("h", size), F("src", "picPaws")});
  }
  // The OK button's centre on the screen.
  std::string OkClick() {
    Program& p = s.session.program();
    const ui::Rect client = ui::FormSide::ClientPx(p.frmAboutDoodlix), b = ui::ControlSide::BoundsPx(p.frmAboutDoodlix.cmdOk);
    return "click " + std::to_string(client.x + b.x + b.w / 2) + " " + std::to_string(client.y + b.y + b.h / 2);
  }

  RunFacts facts;
  CheckedSession s;
  int line_number = 1;
  std::deque<ui::sim::Step> kept;
};

TEST(FuzzInvariants, EachBrokenRuleIsNoticed) {
  struct Case {
    const char* rule;
    std::string command_line;
    std::function<void(Rig&)> act;
  };
  // Brings the about window up: a character ends the saver.
  const auto about = [](Rig& g) { g.Run("key a"); };
  // Inside a wait, as if the tick at its end did what the case feeds.
  const auto in_tick = [](Rig& g, const char* timer, const std::function<void(Rig&)>& body) {
    const ui::sim::Step& wait = g.Begin("wait 100");
    g.Feed("tick", {F("name", timer)});
    body(g);
    g.s.checker.AfterStep(wait);
  };
  const std::vector<Case> cases = {
      {"no drawing on a closed window", "",
       [](Rig& g) { g.Feed("blit", {F("dst", "picUfoGo"), F("src", "icoUFO(1)")}); }},
      {"no drawing on a closed window", "", [](Rig& g) { g.Feed("paint", {F("form", "frmAboutDoodlix")}); }},
      {"no drawing on a closed window", "",
       [](Rig& g) { g.Feed("blit", {F("dst", "frmDoodlix"), {"src", ui::Null{}}, F("w", std::int64_t{34}), F("h", std::int64_t{34})}); }},
      {"stamps start inside the page", "",
       [&](Rig& g) {
         in_tick(g, "tmrDoodlix", [](Rig& h) { h.StampAt(641, 10); });
       }},
      {"stamps start inside the page", "",
       [&](Rig& g) { in_tick(g, "tmrDoodlix", [](Rig& h) { h.StampAt(10, -1); }); }},
      {"stamps are 34 x 34", "",
       [&](Rig& g) { in_tick(g, "tmrDoodlix", [](Rig& h) { h.StampAt(10, 10, 30); }); }},
      {"stamps come from the animation timer", "", [](Rig& g) { g.StampAt(10, 10); }},
      {"one stamp per tick", "",
       [&](Rig& g) {
         g.Run("wait 1000");
         in_tick(g, "tmrDoodlix", [](Rig& h) {
           h.StampAt(10, 10);
           h.StampAt(30, 10);
         });
       }},
      {"stamps come every 100 ms", "",
       [&](Rig& g) {
         g.Run("wait 150");  // the first real stamp came at 100 ms
         in_tick(g, "tmrDoodlix", [](Rig& h) { h.StampAt(50, 10); });
       }},
      {"the about window never shows 00", "",
       [&](Rig& g) {
         about(g);
         g.Feed("text", {F("control", "txtCounter"), F("text", "00")});
       }},
      {"the countdown shows 55 to 01", "",
       [&](Rig& g) {
         about(g);
         g.Feed("text", {F("control", "txtCounter"), F("text", "54")}, 1000);
       }},
      {"the countdown counts seconds", "",
       [&](Rig& g) {
         about(g);
         g.Feed("text", {F("control", "txtCounter"), F("text", "55")}, 999);
       }},
      {"configure mode has no countdown", "/c",
       [](Rig& g) { g.Feed("text", {F("control", "txtCounter"), F("text", "55")}, 1000); }},
      {"\"second.\" only beside 01", "",
       [&](Rig& g) {
         about(g);
         g.Feed("text", {F("control", "txtCounter"), F("text", "55")}, 1000);
         g.Feed("text", {F("control", "txtSeconds"), F("text", "second.")}, 1000);
         g.Feed("tick", {F("name", "tmrCursor")}, 1001);
       }},
      {"nothing after end", "",
       [&](Rig& g) {
         about(g);
         g.Run("key Enter");
         g.Feed("paint", {F("form", "frmAboutDoodlix")});
       }},
      {"time goes on", "",
       [](Rig& g) {
         g.Run("wait 500");
         g.Feed("pointer", {F("value", std::int64_t{0})}, 499);
       }},
      {"windows change only on input", "",
       [&](Rig& g) {
         g.Begin("wait 10");
         g.Feed("load", {F("form", "frmAboutDoodlix")});
       }},
      {"a tick never reopens a closed window", "",
       [&](Rig& g) {
         in_tick(g, "tmrDoodlix", [](Rig& h) {
           h.Feed("unload", {F("form", "frmDoodlix")});
           h.Feed("load", {F("form", "frmDoodlix")});
         });
       }},
      {"load and unload pair up", "", [](Rig& g) { g.Feed("load", {F("form", "frmDoodlix")}); }},
      {"configure mode shows the about window alone", "/c",
       [](Rig& g) {
         g.Feed("load", {F("form", "frmDoodlix")});
       }},
      {"the program ends only in the allowed ways", "",
       [&](Rig& g) { in_tick(g, "tmrDoodlix", [](Rig& h) { h.Feed("end"); }); }},
      {"the program ends only in the allowed ways", "",
       [&](Rig& g) {
         about(g);
         in_tick(g, "tmrEnd", [](Rig& h) { h.Feed("end"); });  // the counter never showed 01
       }},
      {"the about window ends with the arrow", "",
       [&](Rig& g) {
         about(g);
         g.Feed("pointer", {F("value", std::int64_t{11})});
         g.Run("key ctrl+shift+Q");
       }},
      {"OK ends the program", "",
       [&](Rig& g) {
         about(g);
         g.Pretend(g.OkClick());
       }},
      {"OK ends the program", "",
       [&](Rig& g) {
         about(g);
         g.Pretend("key alt+o");
       }},
      {"a character ends the saver", "", [](Rig& g) { g.Pretend("key z"); }},
      {"the 9th move ends the saver", "",
       [](Rig& g) {
         for (int i = 0; i < 8; ++i) g.Run("move " + std::to_string(i) + " 5");
         g.Pretend("move 9 5");
       }},
      {"the 9th move ends the saver", "",
       [](Rig& g) {
         for (int i = 0; i < 7; ++i) g.Run("move " + std::to_string(i) + " 5");
         const ui::sim::Step& eighth = g.Begin("move 8 5");
         g.Feed("unload", {F("form", "frmDoodlix")});  // a move too early
         g.s.checker.AfterStep(eighth);
       }},
      {"ExitWindows only after yes", "",
       [&](Rig& g) {
         about(g);
         g.Feed("ExitWindows", {{"result", false}});
       }},
      {"ExitWindows accepted ends", "",
       [&](Rig& g) {
         about(g);
         const ui::sim::Step& key = g.Begin("key ctrl+shift+W");
         g.Feed("msgbox", {F("text", "Exit Windows?"), F("answer", std::int64_t{6})});
         g.Feed("ExitWindows", {{"result", true}});
         g.s.checker.AfterStep(key);
       }},
      {"long time-out ends on the 10th tick", "/c",
       [&](Rig& g) {
         for (int i = 0; i < 11; ++i) g.Feed("tick", {F("name", "TmrLongOut")});
       }},
      {"the countdown ends at 56 s", "",
       [&](Rig& g) {
         about(g);
         g.Run("wait 55500");  // the counter shows 01
         in_tick(g, "tmrEnd", [](Rig&) {});  // the tick after it, and nothing ends
       }},
      {"a stopped emblem stays still", "",
       [&](Rig& g) {
         about(g);
         g.Feed("picture", {F("control", "picUfoGo"), F("image", "picShmiley")});
         g.Feed("blit", {F("dst", "picUfoGo"), F("src", "icoUFO(2)")});
       }},
      {"one window is shown", "",
       [&](Rig& g) {
         about(g);
         g.s.session.program().frmAboutDoodlix.Hide();  // what no rule allows while it runs
         g.Pretend("expose");
       }},
  };
  for (const Case& c : cases) {
    Rig g(c.command_line);
    ASSERT_TRUE(g.s.checker.ok()) << c.rule << ": the real start already broke a rule: "
                                  << g.s.checker.violations().front().detail;
    c.act(g);
    bool found = false;
    std::string seen;
    for (const Violation& v : g.s.checker.violations()) {
      found = found || v.rule == c.rule;
      seen += "\n  " + v.rule + ": " + v.detail;
    }
    EXPECT_TRUE(found) << "expected the checker to report \"" << c.rule << "\"; it reported:" << (seen.empty() ? " nothing" : seen);
  }
}

TEST(FuzzInvariants, RealRunsOfEachKindPass) {
  // The same kinds of run the cases above break, left alone: no rule may fire on them.
  const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
      {"", {"wait 1000", "key a", "wait 57000"}},
      {"", {"move 1 1", "move 2 2", "move 3 3", "move 4 4", "move 5 5", "move 6 6", "move 7 7", "move 8 8",
            "move 9 9", "dblclick 300 120", "key ctrl+shift+S", "key ctrl+shift+R", "wait 300", "key q",
            "answer yes", "key ctrl+shift+W"}},
      {"/c", {"key ctrl+shift+R", "wait 301000"}},
  };
  for (const auto& [command_line, lines] : runs) {
    Rig g(command_line);
    for (const std::string& line : lines)
      if (!g.s.Stop()) g.Run(line);
    EXPECT_TRUE(g.s.session.Ended()) << "'" << command_line << "': the run should have ended";
    for (const Violation& v : g.s.checker.violations()) ADD_FAILURE() << "'" << command_line << "': " << v.rule << ": " << v.detail;
  }
}

TEST(FuzzRng, BoundedIntegersCoverTheirRangeAndNoMore) {
  struct Case {
    std::int64_t lo, hi;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {-1, 1}, {5, 9}, {0, 6}, {-3, -2}}) {
    Rng rng(42);
    std::set<std::int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
      const std::int64_t v = rng.Between(c.lo, c.hi);
      ASSERT_GE(v, c.lo) << "Between(" << c.lo << ", " << c.hi << ")";
      ASSERT_LE(v, c.hi) << "Between(" << c.lo << ", " << c.hi << ")";
      seen.insert(v);
    }
    EXPECT_EQ(static_cast<std::int64_t>(seen.size()), c.hi - c.lo + 1)
        << "Between(" << c.lo << ", " << c.hi << ") missed values in 2000 draws";
  }
  // The widest range takes every 64-bit value, so the draws are the raw outputs.
  Rng a(7), b(7);
  EXPECT_EQ(a.Between(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()),
            static_cast<std::int64_t>(b.Next()));
  // A zero weight is never picked.
  Rng w(3);
  for (int i = 0; i < 1000; ++i) ASSERT_NE(w.Weighted({5, 0, 5}), 1u);
}

}  // namespace
}  // namespace doodlix::fuzz
