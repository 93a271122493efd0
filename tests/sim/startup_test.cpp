// Checks start-up on the simulation host through the trace: the mode the command line picks, the
// second copy that ends at once, the error trap, and the shared routines that configure mode ignores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/program.h"
#include "tests/trace_query.h"
#include "apps/doodlix-sim/doodlix_sim.h"

namespace doodlix {
namespace {

using testing::Has;
using testing::Select;
using doodlix::sim::Session;

// Runs the program on a simulated host and judges start-up by the trace that host records, backed
// by the host's own state such as the pointer and cursor visibility. Conditions a case depends on
// (a sound file, another copy running, a failing form, queued input) are set on the Session before
// Start, because Start is what they have to influence. Cases from a table of command lines get a
// Session of their own, so no trace mixes two starts. The last two tests start the program first
// and then call its shared routines directly, looking at what those calls change.
TEST(Startup, CommandLinePicksTheMode) {
  struct Case {
    std::string line;
    bool configure;
  };
  for (const Case& c : std::vector<Case>{{"/c", true}, {"", false}, {"/s", false}, {"-c", false},
                                         {"/c:123", false}, {"/C", true}}) {
    Session s;
    s.Start(c.line);
    const auto& trace = s.Trace();
    // The next three checks tie both forms to the same flag, so a case passes only if one form is
    // shown and the other is not. "/c:123" must therefore show frmDoodlix and make it modal, while
    // "/C" must do neither.
    EXPECT_EQ(Has(trace, "show", "form", "frmAboutDoodlix"), c.configure) << "\"" << c.line << "\"";
    EXPECT_EQ(Has(trace, "show", "form", "frmDoodlix"), !c.configure) << "\"" << c.line << "\"";
    EXPECT_EQ(Has(trace, "SetSysModalWindow", "form", "frmDoodlix"), !c.configure) << "\"" << c.line << "\"";
    EXPECT_FALSE(s.Ended()) << "\"" << c.line << "\": the program keeps running in its windows";
  }
}

TEST(Startup, ConfigureModeShowsTheShortTopmostWindowWithoutCountdown) {
  Session s;
  s.host().SetSoundFilePresent("TADA.WAV", true);
  s.Start("/c");
  const auto& trace = s.Trace();
  // The form may be moved more than once while starting, so the last move is the one that gives
  // its final height.
  const auto moves = Select(trace, "move", "form", "frmAboutDoodlix");
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back()->Int("height"), 5155);
  const auto pos = Select(trace, "SetWindowPos", "form", "frmAboutDoodlix");
  ASSERT_EQ(pos.size(), 1u);
  EXPECT_EQ(pos[0]->Int("after"), -1);
  EXPECT_EQ(pos[0]->Int("flags"), 0x40);
  const ui::WindowId about = s.program().frmAboutDoodlix.hWnd();
  EXPECT_TRUE(s.host().WindowTopmost(about));
  EXPECT_TRUE(s.host().WindowVisible(about));
  const auto timer = Select(trace, "timer", "name", "tmrEnd");
  // A second record for tmrEnd, such as one that switches it on later, would already fail this
  // count, so the check of the first record is enough.
  ASSERT_EQ(timer.size(), 1u);
  EXPECT_FALSE(timer[0]->Bool("enabled"));
  const auto sounds = Select(trace, "sndPlaySound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]->Str("file"), "TADA.WAV");
  EXPECT_EQ(sounds[0]->Int("flags"), 3);
  EXPECT_TRUE(sounds[0]->Bool("played"));
  EXPECT_EQ(s.host().Pointer(), ui::PointerShape::kArrow) << "the pointer ends as the default arrow";
  EXPECT_TRUE(s.host().CursorVisible());
  // Stricter than a check for "show": the saver's form must not even be loaded in configure mode.
  EXPECT_FALSE(Has(trace, "load", "form", "frmDoodlix"));
}

TEST(Startup, ConfigureModeWithoutTheSoundFileGoesOn) {
  Session s;
  s.Start("/c");
  const auto sounds = Select(s.Trace(), "sndPlaySound");
  // The play call is still expected once without the file; only its result differs.
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_FALSE(sounds[0]->Bool("played"));
  EXPECT_FALSE(s.Ended());
}

TEST(Startup, SecondCopyEndsAtOnceShowingNothing) {
  for (const std::string line : {"", "/c", "/s"}) {
    Session s;
    s.host().SetAnotherCopyRunning(true);
    s.Start(line);
    EXPECT_TRUE(s.Ended()) << "\"" << line << "\"";
    // Every event name is collected and the whole list compared, so one extra record of any kind
    // before or after "end" fails the case.
    std::vector<std::string> events;
    for (const auto& r : s.Trace()) events.push_back(r.ev);
    EXPECT_EQ(events, std::vector<std::string>{"end"}) << "\"" << line << "\": nothing shown, pointer and cursor left";
  }
}

TEST(Startup, ErrorTrapRestoresPointerAndCursorAndEnds) {
  struct Case {
    std::string line;
    std::string failing_form;
  };
  // Each case fails the very form its command line would show, so both modes go through the trap.
  for (const Case& c : std::vector<Case>{{"", "frmDoodlix"}, {"/c", "frmAboutDoodlix"}}) {
    Session s;
    s.FailWindow(c.failing_form);
    s.Start(c.line);
    EXPECT_TRUE(s.Ended()) << c.failing_form;
    const auto& trace = s.Trace();
    ASSERT_FALSE(trace.empty());
    // With "end" as the last record, the pointer and cursor calls checked below must have come
    // before it; a restore after the end would fail here.
    EXPECT_EQ(trace.back().ev, "end");
    const auto pointers = Select(trace, "pointer");
    ASSERT_FALSE(pointers.empty());
    EXPECT_EQ(pointers.back()->Int("value"), 0) << "default pointer after the error";
    const auto cursor = Select(trace, "ShowCursor");
    ASSERT_FALSE(cursor.empty());
    // ShowCursor keeps a display count and the cursor is visible from 0 up, so the sign is what
    // matters and no exact count is demanded.
    EXPECT_GE(cursor.back()->Int("count"), 0) << "cursor shown after the error";
    EXPECT_TRUE(s.host().CursorVisible());
    EXPECT_FALSE(Has(trace, "show")) << "nothing was shown";
  }
}

TEST(Startup, SaverModeYieldsThenSetsTheHourglassThenShowsTheSaver) {
  Session s;
  // Input waiting at start is taken by the yield, so by the time the hourglass is set it is gone.
  ui::InputEvent waiting;
  waiting.kind = ui::InputEvent::Kind::kMouseMove;
  s.host().QueueInput(waiting);
  // The pending flag starts as true, the failing value, so it can only pass if the callback really
  // ran and found the queue empty.
  bool pointer_seen = false, pending_at_pointer = true;
  // The queue has to be looked at while Start is running, at the moment of the first pointer
  // record; once Start returns, it would no longer tell which came first. Later pointer records
  // are ignored.
  s.OnTrace([&](const ui::TraceRecord& r) {
    if (r.ev != "pointer" || pointer_seen) return;
    pointer_seen = true;
    pending_at_pointer = s.host().InputPending();
  });
  s.Start("");
  ASSERT_TRUE(pointer_seen);
  EXPECT_FALSE(pending_at_pointer) << "the yield comes before the hourglass";
  const auto outline = testing::Outline(s.Trace());
  // The order of the hand-over: hourglass, modal window loaded first, then shown and activated.
  const std::vector<std::string> expected_prefix = {"pointer", "load:frmDoodlix", "caption:frmDoodlix",
                                                    "SetSysModalWindow:frmDoodlix", "show:frmDoodlix",
                                                    "activate:frmDoodlix"};
  // Stops the test before begin() + 6 could run past the end of a shorter outline. Records after
  // the sixth are left open.
  ASSERT_GE(outline.size(), expected_prefix.size());
  EXPECT_EQ(std::vector<std::string>(outline.begin(), outline.begin() + 6), expected_prefix);
  // The first pointer record is the one set at the hand-over; 11 is the value SetPointerTable
  // pairs with the hourglass.
  EXPECT_EQ(Select(s.Trace(), "pointer")[0]->Int("value"), 11);
  EXPECT_EQ(s.program().v.gRestartCountdown, 1);
  EXPECT_FALSE(s.host().CursorVisible()) << "the saver hides the cursor";
}

TEST(SharedRoutines, ShowFormAboutDoesNothingInConfigureMode) {
  Session s;
  s.Start("/c");
  const std::size_t before = s.Trace().size();
  // A copy, not a reference, so it keeps the values from before the call to compare with.
  const ProgramValues values = s.program().v;
  s.program().ShowForm("About");
  EXPECT_EQ(s.Trace().size(), before) << "no platform call at all";
  EXPECT_EQ(s.program().v.gSaverStarting, values.gSaverStarting);
  EXPECT_EQ(s.program().v.gRestartCountdown, values.gRestartCountdown);
  // The key command that calls it leaves the window open too.
  s.Key("ctrl+shift+R");
  // Only records added after start-up count, so a hide or unload during Start would not disturb
  // the check.
  EXPECT_FALSE(Has(testing::Since(s.Trace(), before), "hide"));
  EXPECT_FALSE(Has(testing::Since(s.Trace(), before), "unload"));
  EXPECT_TRUE(s.program().frmAboutDoodlix.Visible());
}

// A word the shared routines do not take ("main", "on", "Other", "") does not compile: the planted
// core files of CoreBoundary.Misspelled*DoesNotCompile (tests/CMakeLists.txt) say so.

TEST(SharedRoutines, SetPointerTable) {
  Session s;
  s.Start("");
  // 11 alone gives the hourglass and other kinds fall back to 0. The -1 case follows 11 on
  // purpose: the hourglass is still set then, so a call that merely ignored -1 would leave it and
  // fail.
  for (const auto& [kind, shape] : std::vector<std::pair<int, int>>{{0, 0}, {5, 0}, {11, 11}, {-1, 0}}) {
    s.program().SetPointer(static_cast<std::int16_t>(kind));
    EXPECT_EQ(s.host().Pointer(), shape == 11 ? ui::PointerShape::kHourglass : ui::PointerShape::kArrow)
        << "SetPointer " << kind;
    EXPECT_EQ(Select(s.Trace(), "pointer").back()->Int("value"), shape) << "SetPointer " << kind;
  }
}

}  // namespace
}  // namespace doodlix
