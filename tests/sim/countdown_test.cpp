// Checks the two timers that end the program from the about window, on the simulation host: the
// 55-second countdown (what it shows, to the millisecond, and what does or does not disturb it), the
// long time-out counted across showings, and configure mode, which shows no count and ends at five
// minutes. Runs open the window as a user does: the saver runs, then a key ends it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/doodlix-sim/doodlix_sim.h"
#include "startup/program.h"
#include "tests/trace_query.h"
#include "ui/layer/control_side.h"
#include "ui/layer/form_side.h"

namespace doodlix {
namespace {

using testing::Has;
using testing::Records;
using testing::Select;
using testing::Since;
using doodlix::sim::Session;

constexpr const char* kAbout = "frmAboutDoodlix";

// Types a key into the running saver; returns the moment the about window loaded.
std::int64_t OpenFromSaver(Session& s) {
  const std::size_t before = s.Trace().size();
  s.Key("a");
  const auto added = Since(s.Trace(), before);
  const Records loads = Select(added, "load", "form", kAbout);
  if (loads.size() != 1) throw std::logic_error("the key did not open the about window");
  return loads[0]->t;
}

// A saver run of `saver_ms`, then the key.
std::int64_t StartAndOpen(Session& s, std::int64_t saver_ms = 537) {
  s.Start("");
  s.RunUntil(saver_ms);
  return OpenFromSaver(s);
}

struct Shown {
  std::int64_t t;
  std::string counter;
  std::string word;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << "{" << s.t << ", \"" << s.counter << "\", \"" << s.word << "\"}";
}

// What the countdown line was set to, and when; a counter and its word are always set together.
std::vector<Shown> CountdownShown(const std::vector<ui::TraceRecord>& trace) {
  std::vector<Shown> out;
  for (const ui::TraceRecord& r : trace) {
    if (r.ev != "text") continue;
    if (r.Str("control") == "txtCounter") out.push_back({r.t, r.Str("text"), "?"});
    if (r.Str("control") == "txtSeconds" && !out.empty() && out.back().t == r.t) {
      out.back().word = r.Str("text");
    }
  }
  return out;
}

// The countdown a showing loaded at L must give: 55 at L+1000 down to 01 at L+55000.
std::vector<Shown> FullCountdown(std::int64_t L) {
  std::vector<Shown> out;
  for (int remaining = 55; remaining >= 1; --remaining) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", remaining);
    out.push_back({L + 1000 * (56 - remaining), digits, remaining == 1 ? "second." : "seconds."});
  }
  return out;
}

// ---- The countdown

TEST(Countdown, SaverRunCountsDownToTheMillisecondAndEnds) {
  Session s;
  const std::int64_t L = StartAndOpen(s);
  auto& about = s.program().frmAboutDoodlix;
  s.RunUntil(L + 999);
  EXPECT_EQ(about.txtCounter.Text(), " ") << "blank until the first tick";
  EXPECT_EQ(about.txtSeconds.Text(), " ");
  EXPECT_TRUE(CountdownShown(s.Trace()).empty());

  // Moments worth naming, then the whole sequence.
  struct Moment {
    std::int64_t after_load;
    const char* counter;
    const char* word;
  };
  for (const Moment m : std::vector<Moment>{{1000, "55", "seconds."}, {1999, "55", "seconds."},
                                            {2000, "54", "seconds."}, {46000, "10", "seconds."},
                                            {47000, "09", "seconds."}, {54000, "02", "seconds."},
                                            {55000, "01", "second."}, {55999, "01", "second."}}) {
    s.RunUntil(L + m.after_load);
    ASSERT_FALSE(s.Ended()) << "ended before L+" << m.after_load;
    EXPECT_EQ(about.txtCounter.Text(), m.counter) << "at L+" << m.after_load;
    EXPECT_EQ(about.txtSeconds.Text(), m.word) << "at L+" << m.after_load;
    EXPECT_TRUE(about.Visible());
  }
  s.RunUntil(L + 56000);
  ASSERT_TRUE(s.Ended()) << "the program should end at L+56000";
  const auto& trace = s.Trace();
  EXPECT_EQ(CountdownShown(trace), FullCountdown(L)) << "never 00, and no other value";
  // At the last tick: the window is hidden, then the program ends.
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[trace.size() - 2].ev, "hide");
  EXPECT_EQ(trace[trace.size() - 2].Str("form"), kAbout);
  EXPECT_EQ(trace.back().ev, "end");
  EXPECT_EQ(trace.back().t, L + 56000);
  // The first tick restarts the count because the saver was shown, and clears that flag.
  const Records restarts = Select(trace, "timer", "name", "tmrEnd");
  ASSERT_EQ(restarts.size(), 1u);
  EXPECT_EQ(restarts[0]->t, L + 1000);
  EXPECT_TRUE(restarts[0]->Bool("enabled"));
  EXPECT_EQ(s.program().v.gRestartCountdown, 0);
}

// Keys without a command, mouse moves, clicks beside the button and the emblem's toggle leave the
// countdown exactly as it was.
TEST(Countdown, InputAndTheEmblemDoNotDisturbIt) {
  Session s;
  const std::int64_t L = StartAndOpen(s, 1234);
  auto& about = s.program().frmAboutDoodlix;
  const ui::Rect client = ui::FormSide::ClientPx(about);
  const ui::Rect emblem = ui::ControlSide::BoundsPx(about.picUfoGo);
  std::int64_t t = L;
  for (int i = 0; t + 1000 + (37 * i) % 500 < L + 55900; ++i) {
    t += 1000 + (37 * i) % 500;  // off the timers' grid
    s.RunUntil(t);
    switch (i % 6) {
      case 0: s.Key("b F5 Esc Left 7"); break;
      case 1: s.Move(client.x + 10 + i, client.y + 20 + i); break;
      case 2: s.Click(client.x + 30, client.y + 150); break;  // the bare panel
      case 3: s.DblClick(client.x + emblem.x + 4, client.y + emblem.y + 4); break;
      case 4: s.Key("ctrl+shift+S"); break;
      case 5: s.Key("ctrl+alt+R alt+shift+Q ctrl+r"); break;
    }
  }
  ASSERT_FALSE(s.Ended()) << "input ended the program early, at " << s.Now();
  s.RunUntil(L + 56000);
  EXPECT_TRUE(s.Ended());
  EXPECT_EQ(s.Trace().back().t, L + 56000);
  EXPECT_EQ(CountdownShown(s.Trace()), FullCountdown(L));
}

// Back to the saver part-way and interrupted again: the new showing starts blank and counts from 55.
TEST(Countdown, BackToTheSaverRestartsIt) {
  Session s;
  const std::int64_t L1 = StartAndOpen(s);
  s.RunUntil(L1 + 30000);
  ASSERT_EQ(s.program().frmAboutDoodlix.txtCounter.Text(), "26");
  s.RunUntil(L1 + 30400);
  s.Key("ctrl+shift+R");
  s.Wait(2150);
  const std::size_t before = s.Trace().size();
  const std::int64_t L2 = OpenFromSaver(s);
  s.RunUntil(L2 + 999);
  EXPECT_EQ(s.program().frmAboutDoodlix.txtCounter.Text(), " ");
  s.RunUntil(L2 + 56000);
  ASSERT_TRUE(s.Ended());
  const auto added = Since(s.Trace(), before);
  EXPECT_EQ(CountdownShown(added), FullCountdown(L2));
  EXPECT_EQ(added.back().t, L2 + 56000);
}

// The tick yields first; a key handled in that yield that goes back to the saver leaves the tick
// nothing to do: no count is set and the about window is not loaded again behind the saver.
TEST(Countdown, TickYieldsFirstAndStopsWhenTheWindowWentAway) {
  Session s;
  const std::int64_t L = StartAndOpen(s);
  bool queued = false;
  s.OnTrace([&](const ui::TraceRecord& r) {
    if (!queued && r.ev == "tick" && r.Str("name") == "tmrEnd" && r.t == L + 5000) {
      queued = true;
      s.Key("ctrl+shift+R");
    }
  });
  s.RunUntil(L + 8000);
  ASSERT_TRUE(queued);
  const auto& trace = s.Trace();
  const std::vector<Shown> shown = CountdownShown(trace);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().t, L + 4000) << "the tick at L+5000 should set nothing";
  EXPECT_EQ(Select(trace, "load", "form", kAbout).size(), 1u) << "the about window must not be reloaded";
  EXPECT_FALSE(s.program().frmAboutDoodlix.IsLoaded());
  EXPECT_TRUE(s.program().frmDoodlix.Visible());
  EXPECT_FALSE(s.Ended());
}

TEST(Countdown, ATickDoesNotCarryOnInAWindowReopenedDuringItsYield) {
  // Ctrl+Shift+R and a character typed while a tick yields close the about window and open a new
  // one; the old tick must leave the new window to its own countdown.
  Session s;
  const std::int64_t L = StartAndOpen(s);
  bool queued = false;
  s.OnTrace([&](const ui::TraceRecord& r) {
    if (!queued && r.ev == "tick" && r.Str("name") == "tmrEnd" && r.t == L + 3000) {
      queued = true;
      s.Key("ctrl+shift+R a");
    }
  });
  s.RunUntil(L + 3000);
  ASSERT_TRUE(queued);
  const Records loads = Select(s.Trace(), "load", "form", kAbout);
  ASSERT_EQ(loads.size(), 2u) << "the keys reopen the about window inside the tick";
  const std::int64_t reopened = loads[1]->t;
  s.RunUntil(reopened + 60000);
  std::vector<Shown> after;
  for (const Shown& shown : CountdownShown(s.Trace())) {
    if (shown.t >= reopened) after.push_back(shown);
  }
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.front().t, reopened + 1000) << "blank for the first second of the new showing";
  EXPECT_EQ(after.front().counter, "55");
  EXPECT_TRUE(s.Ended());
  EXPECT_EQ(s.Trace().back().t, reopened + 56000) << "the new showing ends at 56 s";
}

// ---- The long time-out

// Showings of `lengths` ms each, with Ctrl+Shift+R and `saver_ms` of saver between them; returns the
// load times. Stops when the program ends.
std::vector<std::int64_t> Showings(Session& s, const std::vector<std::int64_t>& lengths,
                                   std::int64_t saver_ms) {
  std::vector<std::int64_t> loads;
  s.Start("");
  s.RunUntil(saver_ms);
  for (const std::int64_t length : lengths) {
    loads.push_back(OpenFromSaver(s));
    s.RunUntil(loads.back() + length);
    if (s.Ended()) break;
    s.Key("ctrl+shift+R");
    s.Wait(saver_ms);
  }
  return loads;
}

TEST(CountdownLongTimeOut, ShowingsShorterThanItsPeriodAddNothing) {
  Session s;
  // Fifteen showings of up to 29.9 s: well over five minutes of about window in all.
  const std::vector<std::int64_t> lengths(15, 29900);
  const auto loads = Showings(s, lengths, 800);
  EXPECT_EQ(loads.size(), 15u);
  EXPECT_FALSE(s.Ended());
  EXPECT_FALSE(Has(s.Trace(), "tick", "name", "TmrLongOut"));
  EXPECT_EQ(s.program().frmAboutDoodlix.longOutTicks, 0);
}

TEST(CountdownLongTimeOut, TenTicksAcrossShowingsEndTheProgram) {
  Session s;
  const std::vector<std::int64_t> lengths = {31000, 45000, 55500, 30000, 50000,
                                             40000, 55900, 33000, 47000, 60000};
  const auto loads = Showings(s, lengths, 1300);
  ASSERT_EQ(loads.size(), 10u) << "the program ended before the tenth showing";
  ASSERT_TRUE(s.Ended());
  const auto& trace = s.Trace();
  std::vector<std::int64_t> ticks, expected;
  for (const ui::TraceRecord* r : Select(trace, "tick", "name", "TmrLongOut")) ticks.push_back(r->t);
  for (const std::int64_t L : loads) expected.push_back(L + 30000);
  EXPECT_EQ(ticks, expected) << "one tick in each showing, 30 s after its load";
  // The tenth tick ends the program at once, without hiding the window first.
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace.back().ev, "end");
  EXPECT_EQ(trace.back().t, loads.back() + 30000);
  EXPECT_EQ(trace[trace.size() - 2].ev, "tick");
  EXPECT_EQ(trace[trace.size() - 2].Str("name"), "TmrLongOut");
}

// ---- Configure mode

TEST(CountdownConfigure, NoCountIsShownAndItEndsAtFiveMinutesUnlessOkComesFirst) {
  struct Case {
    const char* name;
    std::int64_t ok_at;  // 0: never pressed
    std::int64_t ends_at;
  };
  for (const Case& c : std::vector<Case>{{"left alone", 0, 300000}, {"OK pressed", 123456, 123456}}) {
    SCOPED_TRACE(c.name);
    Session s;
    s.Start("/c");
    auto& about = s.program().frmAboutDoodlix;
    // Key commands and input along the way change nothing here; Ctrl+Shift+R has no saver to go to.
    s.RunUntil(61000);
    s.Key("ctrl+shift+R");
    s.Key("b");
    s.RunUntil(100500);
    ASSERT_TRUE(about.Visible());
    if (c.ok_at != 0) {
      s.RunUntil(c.ok_at);
      s.Key("Enter");
    }
    s.RunUntil(299999);
    EXPECT_EQ(s.Ended(), c.ends_at < 299999);
    s.RunUntil(400000);
    ASSERT_TRUE(s.Ended());
    const auto& trace = s.Trace();
    EXPECT_EQ(trace.back().ev, "end");
    EXPECT_EQ(trace.back().t, c.ends_at);
    EXPECT_FALSE(Has(trace, "text", "control", "txtCounter")) << "configure mode never shows a count";
    EXPECT_FALSE(Has(trace, "text", "control", "txtSeconds"));
    EXPECT_FALSE(Has(trace, "tick", "name", "tmrEnd"));
    EXPECT_FALSE(Has(trace, "load", "form", "frmDoodlix"));
    EXPECT_FALSE(Has(trace, "hide")) << "neither end hides the window first";
    EXPECT_EQ(Select(trace, "tick", "name", "TmrLongOut").size(), static_cast<std::size_t>(c.ends_at / 30000));
  }
}

}  // namespace
}  // namespace doodlix
