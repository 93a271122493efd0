// Checks the saver window on the simulation host, through the trace and the screen: how it looks and
// hides the cursor, the mouse and key rules that end it, repainting, coming back from the about
// window with the page carried on, and the yield at the start of each animation tick.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "startup/program.h"
#include "tests/trace_query.h"
#include "ui/layer/paint.h"
#include "apps/doodlix-sim/doodlix_sim.h"

namespace doodlix {
namespace {

using testing::Has;
using testing::Select;
using testing::Since;
using ui::TraceRecord;
using doodlix::sim::Session;

constexpr const char* kSaver = "frmDoodlix";
constexpr const char* kAbout = "frmAboutDoodlix";

// The stamps on the saver window. Equal means the same stamp, whenever it was made; the time is
// kept for messages.
using Blit = testing::StampAnyTime;
std::vector<Blit> Blits(const std::vector<TraceRecord>& trace) { return testing::Stamps<Blit>(trace, kSaver); }

// Index of the first record at or after `from` that is event `ev` (with `field` == `value` when
// given), or nullopt.
std::optional<std::size_t> Find(const std::vector<TraceRecord>& trace, std::size_t from, std::string_view ev,
                                std::string_view field = {}, std::string_view value = {}) {
  for (std::size_t i = from; i < trace.size(); ++i) {
    if (trace[i].ev != ev) continue;
    if (!field.empty()) {
      const auto* s = std::get_if<std::string>(trace[i].Find(field));
      if (s == nullptr || *s != value) continue;
    }
    return i;
  }
  return std::nullopt;
}

bool SaverLoaded(Session& s) { return s.program().frmDoodlix.IsLoaded(); }

// Mouse moves to distinct points, so that none could be taken for a repeat of the one before.
void Moves(Session& s, int n) {
  for (int i = 0; i < n; ++i) s.Move(100 + 7 * i, 200 + 3 * i);
}

// Checks what the user has once the saver has ended (the trace from `from` on holding its end):
// the saver's window gone, the about window the one window on the screen, active, with the bare
// desktop around it, the cursor visible as the arrow, and no stamp drawn after the saver closed.
void ExpectSaverEnded(Session& s, std::size_t from, const std::string& what) {
  const auto& trace = s.Trace();
  const auto unload = Find(trace, from, "unload", "form", kSaver);
  ASSERT_TRUE(unload.has_value()) << what << ": the saver did not close";
  EXPECT_FALSE(Find(trace, *unload, "blit", "dst", kSaver).has_value()) << what << ": a stamp after the close";
  auto& about = s.program().frmAboutDoodlix;
  ASSERT_TRUE(about.Visible()) << what << ": no about window";
  const ui::WindowId about_id = about.hWnd();
  std::vector<ui::WindowId> shown;
  for (const ui::WindowId id : s.host().ZOrder())
    if (s.host().WindowVisible(id)) shown.push_back(id);
  EXPECT_EQ(shown, std::vector<ui::WindowId>{about_id}) << what << ": the windows on the screen";
  EXPECT_EQ(s.host().ActiveWindow(), about_id) << what << ": the about window is not the active one";
  EXPECT_TRUE(s.host().CursorVisible()) << what << ": the cursor is hidden";
  EXPECT_EQ(s.host().Pointer(), ui::PointerShape::kArrow) << what << ": the pointer is not the arrow";
  // Around the about window the screen is the desktop's, as if the saver had never been there.
  const ui::Surface shot = s.Screenshot();
  ui::sim::SimHost bare;
  bare.SetScreenSize({shot.Width(), shot.Height()});
  const ui::Surface desktop = bare.Compose();
  const ui::Rect window = s.host().LayoutOf(about_id).outer;
  int differing = 0;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x)
      if (!window.Contains(x, y) && shot.At(x, y) != desktop.At(x, y)) ++differing;
  EXPECT_EQ(differing, 0) << what << ": pixels around the about window that are not the desktop's";
}

// Calls `action` once, from inside the run, when the nth record matching ev/form (a form, or a
// timer's name for ticks) is written after this call.
void OnRecord(Session& s, std::string ev, std::string form, std::function<void()> action, int nth = 1) {
  auto seen = std::make_shared<int>(0);
  s.OnTrace([ev, form, action, nth, seen](const TraceRecord& r) {
    if (r.ev != ev) return;
    const auto* f = std::get_if<std::string>(r.Find(ev == "tick" ? "name" : "form"));
    if (f == nullptr || *f != form) return;
    if (++*seen == nth) action();
  });
}

TEST(SaverWindow, BlackBorderlessFullScreenWithCaptionAndHiddenCursor) {
  for (const ui::Size screen : {ui::Size{640, 480}, ui::Size{1024, 768}, ui::Size{200, 40}}) {
    const std::string what = std::to_string(screen.w) + "x" + std::to_string(screen.h);
    Session s;
    s.host().SetScreenSize(screen);
    std::optional<ProgramValues> at_show;
    OnRecord(s, "show", kSaver, [&] { at_show = s.program().v; });
    s.Start();
    const auto& trace = s.Trace();

    // The caption is set while loading, before the window is shown.
    const auto load = Find(trace, 0, "load", "form", kSaver);
    const auto show = Find(trace, 0, "show", "form", kSaver);
    ASSERT_TRUE(load && show) << what;
    const auto caption = Find(trace, *load, "caption", "form", kSaver);
    ASSERT_TRUE(caption.has_value()) << what;
    EXPECT_LT(*caption, *show) << what << ": caption set at load";
    EXPECT_EQ(trace[*caption].Str("text"), "Doodlix'N Tavs!") << what;

    const ui::WindowId id = s.program().frmDoodlix.hWnd();
    const ui::WindowLayout& layout = s.host().LayoutOf(id);
    EXPECT_FALSE(layout.dialog_frame) << what << ": borderless";
    EXPECT_EQ(layout.outer, (ui::Rect{0, 0, screen.w, screen.h})) << what << ": covers the screen";
    EXPECT_EQ(layout.client, layout.outer) << what;

    const ui::Surface shot = s.Screenshot();
    ASSERT_EQ(shot.Width(), screen.w);
    int coloured = 0;
    for (const ui::Color c : shot.Pixels()) coloured += c != ui::kBlack ? 1 : 0;
    EXPECT_EQ(coloured, 0) << what << ": the screen is black";

    // Activation and the paint each drive the cursor count to -1 or below.
    const auto activate = Find(trace, 0, "activate", "form", kSaver);
    const auto paint = Find(trace, 0, "paint", "form", kSaver);
    ASSERT_TRUE(activate && paint) << what;
    ASSERT_LT(*activate, *paint) << what;
    for (const auto& [from, to] : {std::pair(*activate, *paint), std::pair(*paint, trace.size())}) {
      const std::vector<TraceRecord> part(trace.begin() + static_cast<std::ptrdiff_t>(from),
                                          trace.begin() + static_cast<std::ptrdiff_t>(to));
      const auto calls = Select(part, "ShowCursor");
      ASSERT_FALSE(calls.empty()) << what << ": no ShowCursor after " << trace[from].ev;
      for (const TraceRecord* r : calls) EXPECT_FALSE(r->Bool("show")) << what << " after " << trace[from].ev;
      EXPECT_LE(calls.back()->Int("count"), -1) << what << ": after " << trace[from].ev;
    }
    EXPECT_FALSE(s.host().CursorVisible()) << what;

    // The first paint ends the start.
    ASSERT_TRUE(at_show.has_value());
    EXPECT_EQ(at_show->gSaverStarting, 1) << what << " at show";
    EXPECT_EQ(at_show->gSaverPainted, 0) << what << " at show";
    EXPECT_EQ(s.program().v.gSaverStarting, 0) << what << " after the paint";
    EXPECT_EQ(s.program().v.gSaverPainted, 1) << what << " after the paint";
  }
}

TEST(SaverMouse, EightMovesAreToleratedTheNinthEndsIt) {
  for (const int moves : {8, 9}) {
    Session s;
    s.Start();
    s.Wait(250);
    const std::size_t before = s.Trace().size();
    Moves(s, moves);
    const bool ends = moves == 9;
    EXPECT_EQ(SaverLoaded(s), !ends) << moves << " moves";
    EXPECT_EQ(Has(Since(s.Trace(), before), "unload", "form", kSaver), ends) << moves << " moves";
    if (ends) {
      ExpectSaverEnded(s, before, "9 moves");
      EXPECT_TRUE(s.host().CursorVisible());
      EXPECT_TRUE(s.program().frmAboutDoodlix.Visible());
      EXPECT_FALSE(s.Ended()) << "the about window takes over; the program goes on";
    }
  }
}

TEST(SaverMouse, CountClearsEveryFiveSecondsFromTheLoadAndOnEveryKeyDown) {
  // Moves at 1234 ms would move a timer that restarts on movement to 6234 ms; this one keeps 5000.
  Session s;
  s.Start();
  s.RunUntil(1234);
  Moves(s, 8);
  s.RunUntil(4999);
  EXPECT_TRUE(SaverLoaded(s));
  s.RunUntil(5000);
  Moves(s, 8);
  EXPECT_TRUE(SaverLoaded(s)) << "the count was cleared at 5000 ms";
  s.Key("Left");
  Moves(s, 8);
  EXPECT_TRUE(SaverLoaded(s)) << "the key going down cleared the count";
  s.RunUntil(9999);
  Moves(s, 1);
  EXPECT_FALSE(SaverLoaded(s)) << "nothing cleared the count between 5000 and 9999 ms";
  std::vector<std::int64_t> resets;
  for (const TraceRecord* r : Select(s.Trace(), "tick", "name", "tmrMCReset")) resets.push_back(r->t);
  EXPECT_EQ(resets, (std::vector<std::int64_t>{5000}));
}

TEST(SaverMouse, SlowDriftNeverEndsItAFasterOneDoes) {
  struct Case {
    int every_ms;
    std::optional<std::int64_t> ends_at;
  };
  // Every 625 ms puts exactly 8 moves between two clearings; every 555 ms a 9th at 4995 ms.
  for (const Case& c : std::vector<Case>{{625, std::nullopt}, {555, 4995}}) {
    Session s;
    s.Start();
    std::optional<std::int64_t> ended;
    for (std::int64_t t = c.every_ms; t <= 60'000 && !ended; t += c.every_ms) {
      s.RunUntil(t);
      Moves(s, 1);
      if (!SaverLoaded(s)) ended = t;
    }
    EXPECT_EQ(ended, c.ends_at) << "a move every " << c.every_ms << " ms";
  }
}

TEST(SaverMouse, MovesBeforeTheFirstPaintDoNotCount) {
  struct Case {
    const char* queued_at;  // the saver's record at which the moves become pending
    int moves;
    bool ends;
  };
  // Moves pending at the paint are handled after it and count: the control case.
  for (const Case& c : std::vector<Case>{{"show", 30, false}, {"paint", 9, true}}) {
    Session s;
    OnRecord(s, c.queued_at, kSaver, [&] { Moves(s, c.moves); });
    s.Start();
    EXPECT_EQ(SaverLoaded(s), !c.ends) << c.moves << " moves pending at " << c.queued_at;
    if (c.ends) continue;
    Moves(s, 8);
    EXPECT_TRUE(SaverLoaded(s)) << "the moves before the paint were counted";
    Moves(s, 1);
    EXPECT_FALSE(SaverLoaded(s));
  }
}

TEST(SaverMouse, ClicksWithoutMovementDoNothing) {
  Session s;
  s.Start();
  s.Wait(50);
  const std::size_t before = s.Trace().size();
  for (int i = 0; i < 20; ++i) s.Click(300, 200);
  s.DblClick(300, 200);
  EXPECT_TRUE(Since(s.Trace(), before).empty()) << "a click left records, the first: "
                                                << ui::ToJsonLine(s.Trace()[before]);
  Moves(s, 8);
  EXPECT_TRUE(SaverLoaded(s)) << "clicks were counted as moves";
}

TEST(SaverKeys, KeysThatTypeACharacterEndItAtOnceOthersClearTheMoveCount) {
  struct Case {
    const char* keys;
    bool ends;
  };
  const std::vector<Case> cases = {
      {"a", true},        {"Z", true},         {"7", true},      {"Space", true},  {"Enter", true},
      {"Esc", true},      {"Backspace", true}, {"Tab", true},    {"ctrl+a", true}, {"ctrl+shift+R", true},
      {"Left", false},    {"Down", false},     {"F1", false},    {"F12", false},   {"Shift", false},
      {"Ctrl", false},    {"Alt", false},      {"alt+x", false}, {"Home", false},  {"Delete", false},
  };
  for (const Case& c : cases) {
    {  // After the first paint, with a count of 8 moves standing.
      Session s;
      s.Start();
      s.Wait(300);
      Moves(s, 8);
      const std::size_t before = s.Trace().size();
      s.Key(c.keys);
      EXPECT_EQ(SaverLoaded(s), !c.ends) << "key " << c.keys;
      if (c.ends) {
        ExpectSaverEnded(s, before, std::string("key ") + c.keys);
        EXPECT_EQ(s.Trace()[before].t, 300) << "key " << c.keys << ": at once";
      } else {
        Moves(s, 8);
        EXPECT_TRUE(SaverLoaded(s)) << "key " << c.keys << " did not clear the move count";
        Moves(s, 1);
        EXPECT_FALSE(SaverLoaded(s)) << "key " << c.keys;
      }
    }
    {  // Pending before the first paint.
      Session s;
      OnRecord(s, "show", kSaver, [&] { s.Key(c.keys); });
      s.Start();
      EXPECT_EQ(SaverLoaded(s), !c.ends) << "key " << c.keys << " before the first paint";
      if (c.ends) {
        const auto show = Find(s.Trace(), 0, "show", "form", kSaver);
        ASSERT_TRUE(show.has_value());
        ExpectSaverEnded(s, *show, std::string("key ") + c.keys + " before the paint");
        EXPECT_FALSE(Has(s.Trace(), "tick", "name", "tmrDoodlix"));
      }
    }
  }
}

TEST(SaverRepaint, ExposeWipesTheStampsHidesTheCursorAndTheAnimationGoesOn) {
  Session exposed, reference;
  for (Session* s : {&exposed, &reference}) {
    s->Start();
    s->RunUntil(500);
  }
  // Something drew the first stamp's place before the window is uncovered.
  const auto lit = [](const ui::Surface& shot, const ui::Rect& r) {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) n += shot.At(x, y) != ui::kBlack ? 1 : 0;
    return n;
  };
  const ui::Rect first_stamp{15, 41, 34, 34};
  ASSERT_GT(lit(exposed.Screenshot(), first_stamp), 0) << "the first stamp left no mark";

  // Another program shows the cursor (the count is shared), then the saver is uncovered.
  while (!exposed.host().CursorVisible()) exposed.program().api.ShowCursor(kTrue);
  const std::size_t before = exposed.Trace().size();
  exposed.Expose();
  const auto& trace = exposed.Trace();
  const auto paint = Find(trace, before, "paint", "form", kSaver);
  ASSERT_TRUE(paint.has_value()) << "no paint after the expose";
  const auto hide = Find(trace, *paint, "ShowCursor");
  ASSERT_TRUE(hide.has_value());
  EXPECT_FALSE(trace[*hide].Bool("show"));
  EXPECT_FALSE(exposed.host().CursorVisible()) << "the paint hides the cursor again";
  EXPECT_EQ(lit(exposed.Screenshot(), {0, 0, 640, 480}), 0) << "the repaint keeps no stamp";

  // The next stamps are those of a run that was never covered: (105,15) with picFrame(3) first.
  const std::size_t exposed_from = exposed.Trace().size(), reference_from = reference.Trace().size();
  exposed.RunUntil(3000);
  reference.RunUntil(3000);
  const auto after = Blits(Since(exposed.Trace(), exposed_from));
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after[0], (Blit{600, 105, 15, "picFrame(3)"}));
  EXPECT_EQ(after, Blits(Since(reference.Trace(), reference_from)));
  EXPECT_TRUE(SaverLoaded(exposed));
}

TEST(SaverResume, CtrlShiftRBringsTheSaverBackWithThePageCarriedOn) {
  struct Case {
    std::int64_t end_at;           // the key ends the saver right after the (upper) stamp of this tick
    std::vector<Blit> last;        // the last stamps before it
    std::vector<Blit> after;       // the first stamps after the resume
  };
  const std::vector<Case> cases = {
      // First page, style 0: the lower stamp has no frame to show; then the upper track starts
      // again at y 9 with the frame the toggle calls for.
      {400, {{0, 50, 43, "picFrame(3)"}, {0, 70, 13, "picFrame(4)"}},
       {{0, 85, 41, ""}, {0, 105, 11, "picFrame(3)"}, {0, 120, 43, "picFrame(3)"}}},
      // Second page, style 1, whose frames are 1 and 2.
      {22'800, {{0, 35, 41, "picFrame(2)"}, {0, 55, 11, "picFrame(1)"}},
       {{0, 70, 41, ""}, {0, 90, 11, "picFrame(2)"}, {0, 105, 43, "picFrame(2)"}}},
  };
  for (const Case& c : cases) {
    const std::string what = "ended at " + std::to_string(c.end_at) + " ms";
    Session s;
    s.Start();
    s.RunUntil(c.end_at);
    const auto before_end = Blits(s.Trace());
    ASSERT_GE(before_end.size(), c.last.size());
    EXPECT_EQ(std::vector<Blit>(before_end.end() - static_cast<std::ptrdiff_t>(c.last.size()), before_end.end()),
              c.last)
        << what;
    s.Key("a");
    ASSERT_FALSE(SaverLoaded(s)) << what;
    s.Wait(1000);
    const std::size_t resume = s.Trace().size();
    s.Key("ctrl+shift+R");
    ASSERT_TRUE(SaverLoaded(s)) << what << ": Ctrl+Shift+R in the about window";
    EXPECT_TRUE(Has(Since(s.Trace(), resume), "load", "form", kSaver)) << what;
    EXPECT_TRUE(Has(Since(s.Trace(), resume), "unload", "form", kAbout)) << what;
    s.Wait(c.after.size() * 100);
    const auto trace = Since(s.Trace(), resume);
    EXPECT_EQ(Blits(trace), c.after) << what;
    // No frame is loaded before the first stamp: the first tick's preparation belongs to the run.
    const auto first_blit = Find(trace, 0, "blit");
    ASSERT_TRUE(first_blit.has_value());
    EXPECT_FALSE(Has(std::vector<TraceRecord>(trace.begin(), trace.begin() + static_cast<std::ptrdiff_t>(*first_blit)),
                     "picture"))
        << what;
  }
}

TEST(SaverResume, TheFramelessStampLeavesNoMarkAndMovesWaitForThePaint) {
  Session s;
  s.Start();
  s.RunUntil(400);
  Moves(s, 9);  // ends it with the count standing at 8
  ASSERT_FALSE(SaverLoaded(s));
  s.Wait(500);
  // Moves pending as the saver is shown again count for nothing.
  bool queued = false;
  OnRecord(s, "show", kSaver, [&] {
    Moves(s, 30);
    queued = true;
  });
  s.Key("ctrl+shift+R");
  ASSERT_TRUE(queued);
  ASSERT_TRUE(SaverLoaded(s)) << "moves before the second paint ended the saver";
  s.Wait(100);
  ASSERT_EQ(Blits(s.Trace()).back(), (Blit{0, 85, 41, ""}));
  const ui::Surface shot = s.Screenshot();
  int coloured = 0;
  for (const ui::Color c : shot.Pixels()) coloured += c != ui::kBlack ? 1 : 0;
  EXPECT_EQ(coloured, 0) << "the stamp without a frame drew something";
  Moves(s, 8);
  EXPECT_TRUE(SaverLoaded(s)) << "the reload starts a new count";
  Moves(s, 1);
  EXPECT_FALSE(SaverLoaded(s));
}

TEST(SaverYield, InputPendingAtATickIsHandledBeforeItsStamp) {
  struct Case {
    const char* what;
    std::function<void(Session&)> input;
    bool ends;
  };
  const std::vector<Case> cases = {
      {"key a", [](Session& s) { s.Key("a"); }, true},
      {"9 moves", [](Session& s) { Moves(s, 9); }, true},
      {"key Enter", [](Session& s) { s.Key("Enter"); }, true},
      {"8 moves", [](Session& s) { Moves(s, 8); }, false},
      {"key F5", [](Session& s) { s.Key("F5"); }, false},
  };
  for (const Case& c : cases) {
    Session s;
    s.Start();
    std::size_t tick_at = 0;
    OnRecord(s, "tick", "tmrDoodlix", [&] { tick_at = s.Trace().size() - 1; c.input(s); }, 3);
    s.RunUntil(2000);
    const auto& trace = s.Trace();
    ASSERT_GT(tick_at, 0u) << c.what;
    ASSERT_EQ(trace[tick_at].t, 300) << c.what;
    const auto unload = Find(trace, tick_at, "unload", "form", kSaver);
    const auto blit = Find(trace, tick_at, "blit", "dst", kSaver);
    EXPECT_EQ(unload.has_value(), c.ends) << c.what;
    if (c.ends) {
      ExpectSaverEnded(s, tick_at, c.what);
      EXPECT_FALSE(blit.has_value()) << c.what << ": the tick drew on a closed window, " << ui::ToJsonLine(trace[*blit]);
      EXPECT_FALSE(Find(trace, *unload, "load", "form", kSaver).has_value()) << c.what << ": the window came back";
      EXPECT_FALSE(SaverLoaded(s)) << c.what;
    } else {
      const auto stamps = Blits(Since(trace, tick_at));
      ASSERT_FALSE(stamps.empty()) << c.what;
      EXPECT_EQ(stamps[0].t, 300) << c.what << ": the third tick still stamps";
      EXPECT_EQ(stamps[0], (Blit{0, 50, 43, "picFrame(3)"})) << c.what;
    }
  }
}

TEST(SaverYield, ATickDoesNotStampOnASaverReopenedDuringItsYield) {
  // A key and Ctrl+Shift+R typed while a tick yields close the saver and open it again; the old
  // tick must not stamp on the new showing, whose first stamp comes a tick after it opened.
  Session s;
  s.Start();
  std::size_t tick_at = 0;
  OnRecord(s, "tick", "tmrDoodlix", [&] { tick_at = s.Trace().size() - 1; s.Key("a"); }, 3);
  // The about window takes keys once it is active: Ctrl+Shift+R comes then, still inside the tick.
  OnRecord(s, "activate", "frmAboutDoodlix", [&] { s.Key("ctrl+shift+R"); });
  s.RunUntil(1000);
  const auto& trace = s.Trace();
  ASSERT_GT(tick_at, 0u);
  const auto unload = Find(trace, tick_at, "unload", "form", kSaver);
  ASSERT_TRUE(unload.has_value()) << "the key ends the saver inside the tick";
  const auto reload = Find(trace, *unload, "load", "form", kSaver);
  ASSERT_TRUE(reload.has_value()) << "Ctrl+Shift+R brings it back inside the tick";
  const auto blit = Find(trace, tick_at, "blit", "dst", kSaver);
  ASSERT_TRUE(blit.has_value());
  EXPECT_EQ(trace[*blit].t, trace[*reload].t + 100) << "the first stamp of the new showing: "
                                                    << ui::ToJsonLine(trace[*blit]);
}

TEST(SaverWindow, NeverEndsTheProgramOnItsOwn) {
  Session s;
  s.Start();
  for (std::int64_t t = 0; t < 10 * 60'000; t += 1000) {
    s.RunUntil(t);
    if (t % 7000 == 0) s.Key("Left");
    if (t % 11000 == 0) s.Expose();
    if (t % 3000 == 0) s.Click(10, 10);
    Moves(s, 1);
  }
  EXPECT_FALSE(s.Ended());
  EXPECT_FALSE(Has(s.Trace(), "end"));
  EXPECT_TRUE(SaverLoaded(s));
  EXPECT_FALSE(Has(s.Trace(), "unload", "form", kSaver));
}

}  // namespace
}  // namespace doodlix
