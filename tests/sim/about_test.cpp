// Checks the about window on the simulation host through the trace and the host's state: what loading
// and activating it does, the ways OK ends the program, the key commands, the cursor re-assertion
// timeline, the emblem animation and its toggle, a second showing in the same run, and two golden
// screenshots. Each run opens the window the way a user does: the saver runs, then a key ends it.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

#include "apps/doodlix-sim/doodlix_sim.h"
#include "doodlix_version.h"
#include "startup/program.h"
#include "tests/golden.h"
#include "tests/trace_query.h"
#include "ui/layer/control_side.h"
#include "ui/layer/form_side.h"

namespace doodlix {
namespace {

using testing::Has;
using testing::Records;
using testing::Select;
using testing::Since;
using testing::TickTimes;
using testing::Times;
using doodlix::sim::Session;

// The saver runs a while, off its own 100 ms grid, before the key that opens the about window.
constexpr std::int64_t kKeyAt = 537;
constexpr const char* kAbout = "frmAboutDoodlix";

// Starts a saver run and types a key into it; returns the moment the about window loaded.
std::int64_t OpenFromSaver(Session& s) {
  s.Start("");
  s.RunUntil(kKeyAt);
  s.Key("a");
  const Records loads = Select(s.Trace(), "load", "form", kAbout);
  if (loads.size() != 1) throw std::logic_error("the key did not open the about window");
  return loads[0]->t;
}

// Images with the times they were put up.
using Timed = std::vector<std::pair<std::int64_t, std::string>>;

// The pictures picUfoGo was given.
Timed EmblemPictures(const std::vector<ui::TraceRecord>& trace) {
  Timed out;
  for (const ui::TraceRecord* r : Select(trace, "picture", "control", "picUfoGo")) {
    out.emplace_back(r->t, r->Str("image"));
  }
  return out;
}

// The frames copied into picUfoGo.
Timed EmblemBlits(const std::vector<ui::TraceRecord>& trace) {
  Timed out;
  for (const ui::TraceRecord* r : Select(trace, "blit", "dst", "picUfoGo")) {
    out.emplace_back(r->t, r->Str("src"));
  }
  return out;
}

std::string Frame(int i) { return "icoUFO(" + std::to_string(i) + ")"; }

// The events of a stretch of trace, with runs of ShowCursor calls folded into one entry.
std::vector<std::string> FoldedOutline(const std::vector<ui::TraceRecord>& trace) {
  std::vector<std::string> out;
  for (const std::string& e : testing::Outline(trace)) {
    if (e == "ShowCursor" && !out.empty() && out.back() == "ShowCursor") continue;
    out.push_back(e);
  }
  return out;
}

// The screen pixel at the middle of a control of the about window.
struct Point {
  int x, y;
};
template <class C>
Point Middle(Session& s, C& control) {
  const ui::Rect client = ui::FormSide::ClientPx(s.program().frmAboutDoodlix);
  const ui::Rect r = ui::ControlSide::BoundsPx(control);
  return {client.x + r.x + r.w / 2, client.y + r.y + r.h / 2};
}

void DblClickEmblem(Session& s) {
  const Point p = Middle(s, s.program().frmAboutDoodlix.picUfoGo);
  s.DblClick(p.x, p.y);
}

// Checks that the ShowCursor calls among `trace` leave the cursor shown (display count 0 or more).
void ExpectCursorEndsShown(const std::vector<ui::TraceRecord>& trace, const std::string& what) {
  const Records calls = Select(trace, "ShowCursor");
  ASSERT_FALSE(calls.empty()) << what << ": expected ShowCursor calls, none came";
  EXPECT_GE(calls.back()->Int("count"), 0) << what << ": the cursor should end shown";
}

// ---- Load and activation

TEST(AboutLoad, CaptionsPlacementAndOrderOfTheSetUp) {
  struct Case {
    int w, h;
  };
  for (const Case c : std::vector<Case>{{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {320, 200}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Session s;
    s.host().SetScreenSize({c.w, c.h});
    const std::int64_t L = OpenFromSaver(s);
    const auto& trace = s.Trace();
    const auto load_index = Select(trace, "load", "form", kAbout)[0] - trace.data();
    const auto from_load = Since(trace, static_cast<std::size_t>(load_index));

    // Set-up, show, then activation, in this order; the saver window is gone before.
    const std::vector<std::string> expected = {
        "load:frmAboutDoodlix", "pointer", "ShowCursor", "caption:frmAboutDoodlix", "text", "text", "text",
        "move:frmAboutDoodlix", "pointer", "show:frmAboutDoodlix", "activate:frmAboutDoodlix", "pointer",
        "ShowCursor", "focus", "paint:frmAboutDoodlix"};
    EXPECT_EQ(FoldedOutline(from_load), expected);
    for (const ui::TraceRecord& r : from_load) {
      EXPECT_EQ(r.t, L) << r.ev << ": the whole set-up happens at the key";
      if (r.ev == "pointer") {
        EXPECT_EQ(r.Int("value"), 0) << "only the default pointer in the about window";
      }
    }
    const Records focus = Select(from_load, "focus"), captions = Select(from_load, "caption"),
                  texts = Select(from_load, "text"), moves = Select(from_load, "move");
    ASSERT_EQ(focus.size(), 1u);
    ASSERT_EQ(captions.size(), 1u);
    ASSERT_EQ(texts.size(), 3u);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(focus[0]->Str("control"), "cmdOk");
    EXPECT_EQ(captions[0]->Str("text"), "About Doodlix'N Tavs!");
    EXPECT_EQ(texts[0]->Str("control"), "lblScreenVersion");
    EXPECT_EQ(texts[0]->Str("text"), "Doodlix'N Tavs! v" DOODLIX_VERSION);
    EXPECT_EQ(texts[1]->Str("control"), "lblABCopyRight");
    EXPECT_FALSE(texts[1]->Str("text").empty()) << "the ownership line is set";
    EXPECT_EQ(texts[2]->Str("control"), "lblReserved");
    EXPECT_FALSE(texts[2]->Str("text").empty()) << "the rights line is set";

    // Centred across; the free space below is three times the space above.
    const ui::TraceRecord& move = *moves[0];
    const int screen_w = c.w * 15, screen_h = c.h * 15;
    const auto width = move.Int("width"), height = move.Int("height");
    EXPECT_EQ(move.Int("left"), (screen_w - width) / 2);
    EXPECT_EQ(move.Int("top"), (screen_h - height) / 4);
    const auto above = move.Int("top"), below = screen_h - above - height;
    EXPECT_NEAR(static_cast<double>(below), 3.0 * static_cast<double>(above), 3.0)
        << "space above " << above << ", below " << below;

    ExpectCursorEndsShown(from_load, "load and activation");
    EXPECT_TRUE(s.host().CursorVisible());
    EXPECT_EQ(s.host().Pointer(), ui::PointerShape::kArrow);
    EXPECT_EQ(s.program().frmAboutDoodlix.cursorStep, 0);
    EXPECT_TRUE(s.program().frmAboutDoodlix.cmdOk.HasFocus());
    EXPECT_EQ(s.host().ActiveWindow(), s.program().frmAboutDoodlix.hWnd());
  }
}

// The set-up yields once, after placing the window and before showing it: input that is pending
// then is taken at that moment, while no window of the program is shown to receive it.
TEST(AboutLoad, SetUpYieldsBeforeTheWindowIsShown) {
  Session s;
  bool queued = false;
  bool pending_at_show = true;
  s.OnTrace([&](const ui::TraceRecord& r) {
    if (!queued && r.ev == "move" && r.Str("form") == kAbout) {
      queued = true;
      s.Key("ctrl+shift+S");
    }
    if (r.ev == "show" && r.Str("form") == kAbout) pending_at_show = s.host().InputPending();
  });
  OpenFromSaver(s);
  ASSERT_TRUE(queued);
  EXPECT_FALSE(pending_at_show) << "the key queued during the set-up should be taken before the show";
  EXPECT_TRUE(EmblemPictures(s.Trace()).empty()) << "the key reached no window, so the emblem runs on";
}

// ---- OK

TEST(AboutOk, EndsAtOnceWithPointerAndCursorRestored) {
  struct Case {
    std::string how;
    std::int64_t after_load;
  };
  for (const Case& c : std::vector<Case>{{"Enter", 0}, {"alt+o", 0}, {"click", 0}, {"Enter", 7000},
                                         {"click", 20000}}) {
    SCOPED_TRACE(c.how + " at L+" + std::to_string(c.after_load));
    Session s;
    const std::int64_t L = OpenFromSaver(s);
    s.RunUntil(L + c.after_load);
    // Spoil the pointer and the cursor first, so that the click handler has to restore them.
    s.program().SetPointer(11);
    for (int i = 0; i < 6; ++i) s.program().api.ShowCursor(kFalse);
    ASSERT_FALSE(s.host().CursorVisible());
    const std::size_t before = s.Trace().size();
    if (c.how == "click") {
      const Point p = Middle(s, s.program().frmAboutDoodlix.cmdOk);
      s.Click(p.x, p.y);
    } else {
      s.Key(c.how);
    }
    ASSERT_TRUE(s.Ended()) << "OK should end the program";
    const auto added = Since(s.Trace(), before);
    EXPECT_EQ(added.back().ev, "end");
    EXPECT_EQ(added.back().t, L + c.after_load) << "the end comes at once";
    EXPECT_FALSE(Has(added, "hide")) << "the window is not hidden before the end";
    EXPECT_FALSE(Has(added, "msgbox"));
    const Records pointers = Select(added, "pointer");
    ASSERT_FALSE(pointers.empty());
    EXPECT_EQ(pointers.back()->Int("value"), 0);
    EXPECT_TRUE(s.host().CursorVisible()) << "the cursor should be shown at the end";
  }
}

// ---- Key commands

TEST(AboutKeys, CtrlShiftRGoesBackToTheSaver) {
  Session s;
  const std::int64_t L = OpenFromSaver(s);
  s.RunUntil(L + 5000);
  const std::size_t before = s.Trace().size();
  s.Key("ctrl+shift+R");
  EXPECT_FALSE(s.Ended());
  ASSERT_TRUE(s.program().frmDoodlix.Visible()) << "the saver is not back";
  EXPECT_FALSE(s.program().frmAboutDoodlix.IsLoaded()) << "the about window stays";
  // The saver is the one window on the screen again: covering it, black, system-modal, the cursor
  // hidden; then it stamps on.
  const ui::WindowId saver = s.program().frmDoodlix.hWnd();
  std::vector<ui::WindowId> shown;
  for (const ui::WindowId id : s.host().ZOrder())
    if (s.host().WindowVisible(id)) shown.push_back(id);
  EXPECT_EQ(shown, std::vector<ui::WindowId>{saver});
  EXPECT_EQ(s.host().SystemModalWindow(), saver);
  EXPECT_FALSE(s.host().CursorVisible()) << "the saver hides the cursor";
  const ui::Surface shot = s.Screenshot();
  int lit = 0;
  for (const ui::Color c : shot.Pixels()) lit += c != ui::kBlack ? 1 : 0;
  EXPECT_EQ(lit, 0) << "pixels of the about window or the desktop left on the saver's screen";
  s.Wait(100);
  const auto since_key = Since(s.Trace(), before);
  const auto stamps = Select(since_key, "blit", "dst", "frmDoodlix");
  ASSERT_EQ(stamps.size(), 1u) << "one stamp at the saver's next tick";
  EXPECT_EQ(stamps[0]->t, L + 5100);
}

TEST(AboutKeys, CtrlShiftQEnds) {
  Session s;
  const std::int64_t L = OpenFromSaver(s);
  s.RunUntil(L + 4000);
  const std::size_t before = s.Trace().size();
  s.Key("ctrl+shift+Q");
  ASSERT_TRUE(s.Ended());
  const auto added = Since(s.Trace(), before);
  EXPECT_EQ(added.back().ev, "end");
  EXPECT_EQ(added.back().t, L + 4000);
  EXPECT_FALSE(Has(added, "picture")) << "ending does not go on to toggle the emblem";
  EXPECT_FALSE(Has(added, "hide"));
}

TEST(AboutKeys, CtrlShiftWAsksToExitWindows) {
  struct Case {
    const char* name;
    bool yes;
    bool refused;
    bool ends;
    int exit_calls;
    int beeps;
  };
  for (const Case& c : std::vector<Case>{{"yes, accepted", true, false, true, 1, 0},
                                         {"yes, refused", true, true, false, 1, 1},
                                         {"no", false, false, false, 0, 0}}) {
    SCOPED_TRACE(c.name);
    Session s;
    s.host().QueueAnswer(c.yes);
    s.host().SetEndSessionRefused(c.refused);
    const std::int64_t L = OpenFromSaver(s);
    s.RunUntil(L + 2500);
    const std::size_t before = s.Trace().size();
    s.Key("ctrl+shift+W");
    const auto added = Since(s.Trace(), before);
    ASSERT_EQ(s.host().MessageBoxes().size(), 1u);
    const auto& box = s.host().MessageBoxes()[0];
    EXPECT_EQ(box.request.text, "Exit Windows?");
    EXPECT_EQ(box.request.title, "Doodlix'N Tavs!");
    EXPECT_EQ(box.request.buttons, ui::MessageButtons::kYesNo);
    EXPECT_EQ(box.request.icon, ui::MessageIcon::kExclamation);
    EXPECT_EQ(box.request.owner, s.program().frmAboutDoodlix.hWnd()) << "the box belongs to the about window";
    EXPECT_EQ(s.host().EndSessionCalls(), c.exit_calls);
    EXPECT_EQ(s.host().BellCount(), c.beeps);
    EXPECT_EQ(s.Ended(), c.ends);
    if (!c.ends) {
      // Nothing else: only the box, the ExitWindows call and the beep.
      std::vector<std::string> events;
      for (const auto& r : added) events.push_back(r.ev);
      std::vector<std::string> expected = {"msgbox"};
      if (c.exit_calls > 0) expected.push_back("ExitWindows");
      if (c.beeps > 0) expected.push_back("beep");
      EXPECT_EQ(events, expected);
      EXPECT_TRUE(s.program().frmAboutDoodlix.Visible());
      // And the countdown goes on as before.
      s.RunUntil(L + 3000);
      EXPECT_EQ(s.program().frmAboutDoodlix.txtCounter.Text(), "53");
    } else {
      EXPECT_EQ(added.back().ev, "end");
    }
  }
}

// Only Shift+Ctrl exactly makes a command; every key, acting or not, clears the saver's move count.
TEST(AboutKeys, OtherShiftStatesDoNothingAndEveryKeyClearsTheMoveCount) {
  for (const std::string keys :
       {"ctrl+alt+R", "alt+shift+Q", "ctrl+shift+alt+S", "ctrl+shift+alt+W", "ctrl+r", "ctrl+q", "ctrl+s",
        "ctrl+w", "alt+r", "shift+R", "shift+Q", "R", "q", "s", "w", "b", "F1", "Esc", "Left", "ctrl+shift+X",
        "ctrl+shift+A", "Ctrl", "Shift"}) {
    SCOPED_TRACE(keys);
    Session s;
    const std::int64_t L = OpenFromSaver(s);
    s.RunUntil(L + 4500);
    s.program().v.gMouseMoveCount = 7;
    const std::size_t before = s.Trace().size();
    s.Key(keys);
    EXPECT_EQ(s.program().v.gMouseMoveCount, 0);
    EXPECT_EQ(FoldedOutline(Since(s.Trace(), before)), std::vector<std::string>{}) << "expected no effect";
    EXPECT_FALSE(s.Ended());
    EXPECT_EQ(s.host().MessageBoxes().size(), 0u);
  }
  // The acting keys clear it too.
  for (const std::string keys : {"ctrl+shift+S", "ctrl+shift+R"}) {
    SCOPED_TRACE(keys);
    Session s;
    const std::int64_t L = OpenFromSaver(s);
    s.RunUntil(L + 4500);
    s.program().v.gMouseMoveCount = 7;
    s.Key(keys);
    EXPECT_EQ(s.program().v.gMouseMoveCount, 0);
  }
}

// ---- Cursor re-assertion

// The expected tick times of tmrCursor after a load at L: one at once, 21 at 200 ms, 13 at 333 ms.
std::vector<std::int64_t> CursorTimeline(std::int64_t L) {
  std::vector<std::int64_t> out = {L + 1};
  for (int i = 0; i < 21; ++i) out.push_back(out.back() + 200);
  for (int i = 0; i < 13; ++i) out.push_back(out.back() + 333);
  return out;
}

TEST(AboutCursor, ReassertsThirtyFiveTimesThenStops) {
  Session s;
  const std::int64_t L = OpenFromSaver(s);
  // Hide the cursor behind the window's back half-way through; the next tick must show it again.
  s.RunUntil(L + 3000);
  for (int i = 0; i < 5; ++i) s.program().api.ShowCursor(kFalse);
  s.program().SetPointer(11);
  ASSERT_FALSE(s.host().CursorVisible());
  s.RunUntil(L + 3201);
  EXPECT_TRUE(s.host().CursorVisible()) << "the tick at L+3201 should have shown the cursor again";
  EXPECT_EQ(s.host().Pointer(), ui::PointerShape::kArrow);
  s.RunUntil(L + 20000);

  const auto& trace = s.Trace();
  const std::vector<std::int64_t> expected = CursorTimeline(L);
  EXPECT_EQ(TickTimes(trace, "tmrCursor"), expected);
  // Every tick sets the default pointer and leaves the cursor shown; the timer settings follow the
  // steps: 200 ms for the first 21 ticks, 333 ms for the next 13, then off.
  const Records settings = Select(trace, "timer", "name", "tmrCursor");
  ASSERT_EQ(settings.size(), expected.size());
  for (std::size_t i = 0; i < settings.size(); ++i) {
    SCOPED_TRACE("tick " + std::to_string(i + 1));
    EXPECT_EQ(settings[i]->t, expected[i]);
    if (i < 21) {
      EXPECT_TRUE(settings[i]->Bool("enabled"));
      EXPECT_EQ(settings[i]->Int("interval"), 200);
    } else if (i < 34) {
      EXPECT_TRUE(settings[i]->Bool("enabled"));
      EXPECT_EQ(settings[i]->Int("interval"), 333);
    } else {
      EXPECT_FALSE(settings[i]->Bool("enabled")) << "the last tick switches the timer off";
    }
    std::vector<ui::TraceRecord> at_tick;
    for (const auto& r : trace) {
      if (r.t == expected[i] && (r.ev == "pointer" || r.ev == "ShowCursor")) at_tick.push_back(r);
    }
    const Records pointers = Select(at_tick, "pointer");
    ASSERT_EQ(pointers.size(), 1u);
    EXPECT_EQ(pointers[0]->Int("value"), 0);
    ExpectCursorEndsShown(at_tick, "tick");
  }
  EXPECT_EQ(s.program().frmAboutDoodlix.cursorStep, 0);
  EXPECT_TRUE(s.host().CursorVisible());
}

// ---- Emblem

TEST(AboutEmblem, StartsAfterAPauseAndCyclesSixFrames) {
  Session s;
  const std::int64_t L = OpenFromSaver(s);
  s.RunUntil(L + 3749);
  EXPECT_TRUE(EmblemPictures(s.Trace()).empty());
  EXPECT_TRUE(EmblemBlits(s.Trace()).empty());
  s.RunUntil(L + 3750 + 2250 * 14);
  const auto& trace = s.Trace();
  EXPECT_EQ(TickTimes(trace, "tmrAnimStart"), std::vector<std::int64_t>{L + 3750}) << "it fires once";
  const Timed first = {{L + 3750, Frame(1)}};
  EXPECT_EQ(EmblemPictures(trace), first);
  const Records ufo = Select(trace, "timer", "name", "tmrUFO");
  ASSERT_EQ(ufo.size(), 1u);
  EXPECT_EQ(ufo[0]->t, L + 3750);
  EXPECT_TRUE(ufo[0]->Bool("enabled"));

  Timed expected;
  const int frames[] = {2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
  for (int k = 0; k < 14; ++k) expected.emplace_back(L + 3750 + 2250 * (k + 1), Frame(frames[k]));
  EXPECT_EQ(EmblemBlits(trace), expected);
  auto& about = s.program().frmAboutDoodlix;
  for (const ui::TraceRecord* b : Select(trace, "blit", "dst", "picUfoGo")) {
    EXPECT_EQ(b->Str("rop"), "SRCCOPY");
    EXPECT_EQ(b->Int("x"), 0);
    EXPECT_EQ(b->Int("y"), 0);
    EXPECT_EQ(b->Int("sx"), 0);
    EXPECT_EQ(b->Int("sy"), 0);
    EXPECT_EQ(b->Int("w"), about.picUfoGo.Width());
    EXPECT_EQ(b->Int("h"), about.picUfoGo.Height());
  }
  // What is on screen is the last frame copied.
  const ui::Surface& shown = ui::ControlSide::Content(about.picUfoGo)->pixels;
  const ui::Surface& frame3 = ui::ControlSide::Content(about.icoUFO(3))->pixels;
  ASSERT_EQ(shown.Width(), frame3.Width());
  bool same = true;
  for (int y = 0; y < shown.Height(); ++y) {
    for (int x = 0; x < shown.Width(); ++x) same = same && shown.At(x, y) == frame3.At(x, y);
  }
  EXPECT_TRUE(same) << "picUfoGo should show frame 3's pixels";
}

enum class Toggle { kDblClick, kKey };

void DoToggle(Session& s, Toggle how) {
  if (how == Toggle::kDblClick) {
    DblClickEmblem(s);
  } else {
    s.Key("ctrl+shift+S");
  }
}

const char* ToggleName(Toggle t) { return t == Toggle::kDblClick ? "double click" : "Ctrl+Shift+S"; }

// The double click and Ctrl+Shift+S share one state: any pair of them stops and then resumes.
TEST(AboutEmblem, ToggleStopsThenResumesFromTheFrameLastShown) {
  for (const Toggle first : {Toggle::kDblClick, Toggle::kKey}) {
    for (const Toggle second : {Toggle::kDblClick, Toggle::kKey}) {
      SCOPED_TRACE(std::string(ToggleName(first)) + " then " + ToggleName(second));
      Session s;
      const std::int64_t L = OpenFromSaver(s);
      s.RunUntil(L + 7000);  // frame 2 was copied at L+6000
      std::size_t before = s.Trace().size();
      DoToggle(s, first);
      auto added = Since(s.Trace(), before);
      EXPECT_EQ(EmblemPictures(added), (Timed{{L + 7000, "picShmiley"}}));
      const Records stops = Select(added, "timer");
      ASSERT_EQ(stops.size(), 2u);
      EXPECT_EQ(stops[0]->Str("name"), "tmrAnimStart");
      EXPECT_FALSE(stops[0]->Bool("enabled"));
      EXPECT_EQ(stops[1]->Str("name"), "tmrUFO");
      EXPECT_FALSE(stops[1]->Bool("enabled"));

      s.RunUntil(L + 12000);
      before = s.Trace().size();
      DoToggle(s, second);
      s.RunUntil(L + 17000);
      added = Since(s.Trace(), before);
      EXPECT_EQ(EmblemPictures(added), (Timed{{L + 12000, Frame(2)}}));
      const Records starts = Select(added, "timer");
      ASSERT_EQ(starts.size(), 1u) << "only tmrUFO is started again";
      EXPECT_EQ(starts[0]->Str("name"), "tmrUFO");
      EXPECT_TRUE(starts[0]->Bool("enabled"));
      const Timed resumed = {{L + 14250, Frame(3)}, {L + 16500, Frame(4)}};
      EXPECT_EQ(EmblemBlits(added), resumed);
      // Nothing was copied while it was stopped.
      for (const auto& [t, src] : EmblemBlits(s.Trace())) {
        EXPECT_FALSE(t > L + 7000 && t < L + 12000) << src << " copied at L+" << t - L << " while stopped";
      }
    }
  }
}

TEST(AboutEmblem, StoppedBeforeItStartsItWaitsForTheSecondToggle) {
  Session s;
  const std::int64_t L = OpenFromSaver(s);
  s.RunUntil(L + 1000);
  DblClickEmblem(s);
  s.RunUntil(L + 10000);
  EXPECT_TRUE(TickTimes(s.Trace(), "tmrAnimStart").empty()) << "the emblem must not start by itself";
  EXPECT_TRUE(EmblemBlits(s.Trace()).empty());
  DblClickEmblem(s);
  s.RunUntil(L + 15000);
  const Timed pictures = {{L + 1000, "picShmiley"}, {L + 10000, Frame(0)}};
  EXPECT_EQ(EmblemPictures(s.Trace()), pictures);
  const Timed blits = {{L + 12250, Frame(1)}, {L + 14500, Frame(2)}};
  EXPECT_EQ(EmblemBlits(s.Trace()), blits);
}

// ---- A second showing

TEST(AboutSecondShowing, StartsAfreshEvenWithTheEmblemStopped) {
  Session s;
  const std::int64_t L1 = OpenFromSaver(s);
  s.RunUntil(L1 + 5000);
  DblClickEmblem(s);
  s.RunUntil(L1 + 6000);
  ASSERT_NE(s.program().frmAboutDoodlix.cursorStep, 0) << "the first showing's cursor steps are under way";
  ASSERT_EQ(s.program().v.gAboutAnimToggle, 1);
  s.Key("ctrl+shift+R");
  s.Wait(1500);
  const std::size_t before = s.Trace().size();
  s.Key("a");
  ASSERT_TRUE(s.program().frmAboutDoodlix.Visible()) << "a key in the saver should open the about window again";
  const std::int64_t L2 = s.Now();
  EXPECT_EQ(s.program().frmAboutDoodlix.cursorStep, 0);
  s.RunUntil(L2 + 12000);
  const auto added = Since(s.Trace(), before);
  EXPECT_EQ(TickTimes(added, "tmrCursor"), CursorTimeline(L2));
  EXPECT_EQ(EmblemPictures(added), (Timed{{L2 + 3750, Frame(1)}}));
  const Timed blits = {{L2 + 6000, Frame(2)}, {L2 + 8250, Frame(3)}, {L2 + 10500, Frame(4)}};
  EXPECT_EQ(EmblemBlits(added), blits);
  // The first toggle of this showing stops the emblem: the stop of the first showing is forgotten.
  DblClickEmblem(s);
  const auto pictures = EmblemPictures(s.Trace());
  ASSERT_FALSE(pictures.empty());
  EXPECT_EQ(pictures.back(), std::make_pair(L2 + 12000, std::string("picShmiley")));
}

// ---- How it looks

// Counts the pixels of a colour inside a rectangle of a surface.
int CountColour(const ui::Surface& surface, const ui::Rect& r, ui::Color colour) {
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) n += surface.At(x, y) == colour ? 1 : 0;
  }
  return n;
}

TEST(AboutLooks, GoldenScreenshots) {
  constexpr ui::Color kGreen = ui::Rgb(0, 255, 0);
  struct Case {
    const char* golden;
    bool configure;
  };
  for (const Case& c : std::vector<Case>{{"about_after_saver.png", false}, {"about_configure.png", true}}) {
    SCOPED_TRACE(c.golden);
    Session s;
    if (c.configure) {
      s.Start("/c");
      s.RunUntil(2000);
    } else {
      const std::int64_t L = OpenFromSaver(s);
      s.RunUntil(L + 2000);
    }
    const ui::Surface shot = s.Screenshot();
    ASSERT_EQ(shot.Width(), 640);
    ASSERT_EQ(shot.Height(), 480);
    // The countdown line shows after a saver run and is cut off in the configure window.
    const int green = CountColour(shot, ui::FormSide::OuterPx(s.program().frmAboutDoodlix), kGreen);
    if (c.configure) {
      EXPECT_EQ(green, 0) << "the configure window should cut off the green countdown line";
    } else {
      EXPECT_GT(green, 50) << "the green countdown line should show";
    }
    EXPECT_EQ(testing::CompareWithGolden(shot, c.golden), "");
  }
}

}  // namespace
}  // namespace doodlix
