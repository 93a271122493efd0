// Checks the simulation host and session. The host alone: composition of windows by z-order (topmost
// band above the rest, the latest shown or raised on top) read back pixel by pixel, windows that
// show white until drawn and lose their pixels when resized, the active title bar, the clock that never goes back, and a table of its switches. The
// session with the real program: ticks land exactly on their deadlines, input queued from a trace
// observer reaches the running handler's yield, expose repaints the saver, a scenario run twice gives
// byte-identical traces, and scenario failures carry their line.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "startup/program.h"
#include "tests/trace_query.h"
#include "apps/doodlix-sim/doodlix_sim.h"
#include "ui/layer/message_box.h"
#include "ui/layer/paint.h"
#include "ui/hosts/sim/scenario.h"
#include "ui/kit/dialog_frame.h"
#include "ui/hosts/sim/sim_host.h"
#include "ui/layer/surface_target.h"
#include "ui/layer/text.h"

namespace ui::sim {
namespace {

// None of the three is white or black, so a filled window can't be mistaken for one not yet shown
// or for one whose pixels were lost on a resize.
constexpr Color kRed = Rgb(255, 0, 0);
constexpr Color kGreen = Rgb(0, 255, 0);
constexpr Color kBlue = Rgb(0, 0, 255);

// Sets just these four fields and leaves the rest of WindowLayout at its defaults. Both rectangles
// are in screen pixels; the client one is where the window's own pixels appear.
WindowLayout Layout(std::string title, bool framed, Rect outer, Rect client) {
  WindowLayout layout;
  layout.title = std::move(title);
  layout.dialog_frame = framed;
  layout.outer = outer;
  layout.client = client;
  return layout;
}

// With no frame, client and outer are the same rectangle, so client pixel (0, 0) lands at screen
// (x, y).
WindowLayout Plain(int x, int y, int w, int h) { return Layout("", false, {x, y, w, h}, {x, y, w, h}); }

// Takes r in client pixels, not screen pixels. Both steps are needed: drawing into the target
// alone leaves the composed window white until ShowDrawn is called.
void Fill(SimHost& host, WindowId id, const Rect& r, Color fill) {
  host.WindowTarget(id).FillRect(r, fill);
  host.ShowDrawn(id, r);
}

// Fills before showing, so the window is never composed white. Showing also raises, so the order
// of these calls in a test is its z-order. The ASSERT leaves this helper alone: if opening fails,
// the test itself goes on.
void ShowFilled(SimHost& host, WindowId id, const WindowLayout& layout, Color fill) {
  ASSERT_TRUE(host.OpenWindow(id, layout));
  Fill(host, id, {0, 0, layout.client.w, layout.client.h}, fill);
  host.SetWindowVisible(id, true);
}

// The style number decides which answers the box can give. As the Switches test shows, 0 has only
// OK, 1 has OK and Cancel, 4 and 52 have Yes and No.
MessageBoxRequest Box(const std::string& text, int style) {
  MessageBoxRequest r = DecodeMessageStyle(style);
  r.text = text;
  return r;
}

// Turns a colour into text so that a failed pixel check prints readable hex digits. The buffer has
// room for the sign, eight digits and the terminator.
std::string Hex(Color c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(c));
  return buf;
}

// The nested struct lets a probe be written as {{x, y}, colour}, which keeps the tables in the
// tests short.
struct Probe {
  struct {
    int x, y;
  } at;
  Color want;
};

// Uses EXPECT, so one wrong pixel doesn't hide the others. The text in when names the stage, since
// a test calls this several times.
void ExpectPixels(const Surface& screen, const std::vector<Probe>& probes, const char* when) {
  for (const Probe& p : probes) {
    EXPECT_EQ(Hex(screen.At(p.at.x, p.at.y)), Hex(p.want)) << when << ": at " << p.at.x << "," << p.at.y;
  }
}

TEST(SimHostTest, ComposesByZOrderWithTheTopmostBandAbove) {
  SimHost host;
  ShowFilled(host, 1, Plain(0, 0, 100, 100), kRed);      // A
  ShowFilled(host, 2, Plain(90, 90, 100, 100), kBlue);   // B, made topmost below
  // Done before C is shown, so that C's later show has to stop below B instead of landing on top.
  host.SetTopmost(2);
  ShowFilled(host, 3, Plain(20, 20, 100, 100), kGreen);  // C, shown last but not topmost
  // A covers 0 to 99 on both axes, B 90 to 189 and C 20 to 119, so (95, 95) is the probe that lies
  // in all three.
  ExpectPixels(host.Compose(),
               {{{5, 5}, kRed},             // A alone
                {{50, 50}, kGreen},         // A and C: C was shown later
                {{95, 95}, kBlue},          // all three: B is topmost
                {{150, 150}, kBlue},        // B over C
                {{115, 30}, kGreen},        // C alone
                {{400, 400}, kDesktopColor}},
               "A, topmost B, then C");
  // The list runs from bottom to top: A, then C, then B in the topmost band, although C was shown
  // after B.
  EXPECT_EQ(host.ZOrder(), (std::vector<WindowId>{1, 3, 2}));

  host.SetWindowVisible(1, true);  // showing again raises A above C, still below B
  ExpectPixels(host.Compose(), {{{50, 50}, kRed}, {{95, 95}, kBlue}, {{115, 30}, kGreen}},
               "after raising A");
  // Finding the window at a point follows the same order as composing: B wins where all three
  // overlap, A now wins over C, and -1 means bare desktop.
  EXPECT_EQ(host.WindowAt(95, 95), 2);
  EXPECT_EQ(host.WindowAt(50, 50), 1);
  EXPECT_EQ(host.WindowAt(300, 300), -1);

  // At (95, 95) A shows through rather than C, because A was raised last. No other window reaches
  // (150, 150), so the desktop shows there.
  host.SetWindowVisible(2, false);
  ExpectPixels(host.Compose(), {{{95, 95}, kRed}, {{150, 150}, kDesktopColor}}, "B hidden");
  // B is still hidden here, so only C is left to compose.
  host.RemoveWindow(1);
  ExpectPixels(host.Compose(), {{{50, 50}, kGreen}, {{5, 5}, kDesktopColor}}, "A destroyed");
  EXPECT_FALSE(host.WindowExists(1));
}

TEST(SimHostTest, AWindowShowsWhiteUntilDrawnAndLosesItsPixelsWhenResized) {
  SimHost host;
  ASSERT_TRUE(host.OpenWindow(1, Plain(10, 10, 50, 40)));
  host.SetWindowVisible(1, true);
  // Draws straight into the target instead of through Fill, to catch the state between drawing and
  // showing.
  host.WindowTarget(1).FillRect({0, 0, 50, 40}, kRed);
  ExpectPixels(host.Compose(), {{{30, 30}, kWhite}}, "drawn, not yet shown");
  // The rectangle covers client pixels 5 to 14, while screen (30, 30) is client (20, 20). It turns
  // red all the same, so showing one part ends the white for the whole window.
  host.ShowDrawn(1, {5, 5, 10, 10});
  ExpectPixels(host.Compose(), {{{30, 30}, kRed}, {{5, 5}, kDesktopColor}}, "shown");
  // Only the width changes, yet (30, 30), which was inside the old size too, loses its red. The
  // lost pixels are black, not the white of a new window. (69, 49) is the new last pixel: 10 + 60
  // - 1 and 10 + 40 - 1.
  host.SetWindowLayout(1, Plain(10, 10, 60, 40));
  EXPECT_EQ(host.ClientPixels(1).Width(), 60);
  ExpectPixels(host.Compose(), {{{30, 30}, kBlack}, {{69, 49}, kBlack}}, "resized, not drawn again");
  Fill(host, 1, {0, 0, 60, 40}, kGreen);
  ExpectPixels(host.Compose(), {{{69, 49}, kGreen}}, "drawn again");
}

TEST(SimHostTest, TitleBarShowsTheWindowShownLastAsActive) {
  SimHost host;
  // The client is the outer rectangle less a border on each side and the caption at the top, so
  // the rows from outer.y to client.y are exactly the top border and the title bar.
  auto framed = [](int x, int y) {
    const Rect outer{x, y, 160, 100};
    const Rect client{x + kDialogBorderPx, y + kDialogBorderPx + kDialogCaptionPx,
                      160 - 2 * kDialogBorderPx, 100 - 2 * kDialogBorderPx - kDialogCaptionPx};
    return Layout("Title", true, outer, client);
  };
  const WindowLayout first = framed(10, 10);
  // The two windows don't overlap, so neither frame is partly covered and each can be compared
  // whole.
  const WindowLayout second = framed(300, 200);
  ShowFilled(host, 1, first, kRed);
  ShowFilled(host, 2, second, kGreen);

  // What the frame of each looks like, active and inactive, drawn alone on the desktop.
  TextRenderer text(host.MakeGlyphSource());
  // Draws the frame at its real screen position, so that the same coordinates can be read from
  // this surface and from the composed screen.
  auto frame_of = [&](const WindowLayout& layout, bool active) {
    SurfaceTarget s(640, 480, kDesktopColor);
    DrawDialogFrame(s, text, layout.outer, layout.title, active);
    return std::move(s.surface());
  };
  // Stops at the first differing pixel. The side and bottom borders next to the client are not
  // compared.
  auto frame_matches = [](const Surface& screen, const Surface& want, const WindowLayout& layout) {
    for (int y = layout.outer.y; y < layout.client.y; ++y)  // border and title bar above the client
      for (int x = layout.outer.x; x < layout.outer.x + layout.outer.w; ++x)
        if (screen.At(x, y) != want.At(x, y)) return false;
    return true;
  };
  ASSERT_FALSE(frame_matches(frame_of(first, true), frame_of(first, false), first))
      << "active and inactive frames must differ for this test to mean anything";

  Surface screen = host.Compose();
  EXPECT_EQ(host.ActiveWindow(), 2);
  EXPECT_TRUE(frame_matches(screen, frame_of(second, true), second)) << "shown last: active";
  EXPECT_TRUE(frame_matches(screen, frame_of(first, false), first)) << "shown first: inactive";
  ExpectPixels(screen, {{{first.client.x + 1, first.client.y + 1}, kRed}}, "client below frame");

  // Window 2 was still the last one shown, so this proves that system-modal outranks the show
  // order. The screen must be composed again, because the earlier Surface is a snapshot.
  host.SetSystemModal(1);
  screen = host.Compose();
  EXPECT_EQ(host.ActiveWindow(), 1);
  EXPECT_TRUE(frame_matches(screen, frame_of(first, true), first)) << "system-modal: active";
  EXPECT_TRUE(frame_matches(screen, frame_of(second, false), second)) << "the other: inactive";
}

TEST(SimHostTest, ClockNeverGoesBack) {
  SimHost host;
  EXPECT_EQ(host.NowMs(), 0);
  host.AdvanceTo(250);
  EXPECT_EQ(host.NowMs(), 250);
  EXPECT_THROW(host.AdvanceTo(249), std::logic_error);
  EXPECT_EQ(host.NowMs(), 250);
  host.WaitForWork(100);  // a deadline already past does not move the clock back
  EXPECT_EQ(host.NowMs(), 250);
  host.WaitForWork(400);
  EXPECT_EQ(host.NowMs(), 400);
  // A default event is enough here: what counts is that something is pending, not what it is.
  host.QueueInput({});
  host.WaitForWork(900);  // pending input: returns at once
  EXPECT_EQ(host.NowMs(), 400);
  // Takes the event out of the queue. Left there, it would make the last wait below return at once
  // instead of throwing.
  ASSERT_TRUE(host.NextInput().has_value());
  EXPECT_FALSE(host.NextInput().has_value());
  EXPECT_THROW(host.WaitForWork(std::nullopt), std::logic_error) << "would wait forever";
}

TEST(SimHostTest, Switches) {
  struct Sound {
    bool present;
    std::string file;
    bool plays;
  };
  // Names match whatever their case, but otherwise whole: a path in front, a trailing space or an
  // empty name doesn't play, even with the file present.
  for (const Sound& c : std::vector<Sound>{{true, "TADA.WAV", true},
                                           {true, "tada.wav", true},
                                           {true, "TaDa.Wav", true},
                                           {false, "TADA.WAV", false},
                                           {true, "CHIMES.WAV", false},
                                           {true, "C:\\WINDOWS\\TADA.WAV", false},
                                           {true, "TADA.WAV ", false},
                                           {true, "", false}}) {
    // A new host for each row, so the counts of played and requested sounds start from nothing.
    SimHost host;
    host.SetSoundFilePresent("TADA.WAV", c.present);
    EXPECT_EQ(host.StartSound(c.file, {true, true}), c.plays) << "'" << c.file << "' present=" << c.present;
    EXPECT_EQ(host.SoundsPlayed().size(), c.plays ? 1u : 0u);
    // A request is recorded even when nothing plays, and with the spelling the caller used.
    EXPECT_EQ(host.SoundsRequested(), std::vector<std::string>{c.file});
  }

  SimHost host;
  EXPECT_TRUE(host.EndSession()) << "accepted by default";
  host.SetEndSessionRefused(true);
  EXPECT_FALSE(host.EndSession());
  // The refused call counts as well as the accepted one.
  EXPECT_EQ(host.EndSessionCalls(), 2);

  // Answers are taken in order by boxes with a choice; a box with only OK takes none. (With the
  // system's boxes, as on Windows; the layer's own box is answered the same way, see below.)
  host.SetSystemMessageBoxes(true);
  // The queue is yes, no, yes, no. q1 takes yes, info takes none, q2 takes no, and the two
  // OK/Cancel boxes read yes as OK and no as Cancel, which leaves 0.
  host.QueueAnswer(true);
  host.QueueAnswer(false);
  host.QueueAnswer(true);
  host.QueueAnswer(false);
  EXPECT_EQ(host.ShowSystemMessageBox(Box("q1", 52)), MessageAnswer::kYes);
  EXPECT_EQ(host.ShowSystemMessageBox(Box("info", 0)), MessageAnswer::kOk);
  EXPECT_EQ(host.ShowSystemMessageBox(Box("q2", 4)), MessageAnswer::kNo);
  EXPECT_EQ(host.ShowSystemMessageBox(Box("ok/cancel", 1)), MessageAnswer::kOk);
  EXPECT_EQ(host.ShowSystemMessageBox(Box("ok/cancel", 1)), MessageAnswer::kCancel);
  EXPECT_EQ(host.AnswersLeft(), 0);
  // Caught by hand rather than with EXPECT_THROW, because the reason in the error is checked too.
  try {
    host.ShowSystemMessageBox(Box("q3", 4));
    ADD_FAILURE() << "a box with no answer left must stop the scenario";
  } catch (const ScenarioError& e) {
    EXPECT_EQ(e.reason(), "no answer left for message box");
  }
  // The box that found no answer is not recorded, so five remain. The one with only OK is, which
  // puts q2 at index 2.
  ASSERT_EQ(host.MessageBoxes().size(), 5u);
  EXPECT_EQ(host.MessageBoxes()[0].request.text, "q1");
  EXPECT_EQ(host.MessageBoxes()[2].answer, MessageAnswer::kNo);

  // The predicate sees the layout of each window about to open. A refused window leaves nothing
  // behind under its id, and others still open.
  host.SetOpenWindowFailure([](WindowId, const WindowLayout& s) { return s.title == "bad"; });
  EXPECT_FALSE(host.OpenWindow(7, Layout("bad", false, {0, 0, 5, 5}, {0, 0, 5, 5})));
  EXPECT_FALSE(host.WindowExists(7));
  EXPECT_TRUE(host.OpenWindow(8, Layout("good", false, {0, 0, 5, 5}, {0, 0, 5, 5})));
  EXPECT_TRUE(host.WindowExists(8));
}

// ---- The session, driving the real program


TEST(SimSessionTest, TimersFireExactlyOnTheirDeadlinesAndTheClockNeverGoesBack) {
  doodlix::sim::Session s;
  s.Start("");
  s.Wait(1500);
  EXPECT_EQ(s.Now(), 1500);
  // Input between two runs, at a moment that is itself a deadline, must not shift or repeat a
  // tick.
  s.Move(10, 10);
  // RunUntil takes an absolute time, unlike Wait, which adds to the current one.
  s.RunUntil(3000);
  EXPECT_EQ(s.Now(), 3000);
  EXPECT_THROW(s.RunUntil(2999), std::logic_error);

  for (std::size_t i = 1; i < s.Trace().size(); ++i)
    ASSERT_LE(s.Trace()[i - 1].t, s.Trace()[i].t) << "record " << i << " (" << s.Trace()[i].ev << ")";
  // tmrDoodlix (100 ms) runs from the start: every tick at a whole period, none skipped, none early.
  const std::vector<std::int64_t> ticks = doodlix::testing::TickTimes(s.Trace(), "tmrDoodlix");
  // 3000 / 100 gives 30 ticks: the first at 100, not at 0, and the last at 3000 itself, since a
  // run includes the deadlines at its end.
  ASSERT_EQ(ticks.size(), 30u);
  for (std::size_t i = 0; i < ticks.size(); ++i)
    EXPECT_EQ(ticks[i], 100 * static_cast<std::int64_t>(i + 1)) << "tick " << i;
  EXPECT_FALSE(s.Ended());
}

TEST(SimSessionTest, InputQueuedFromAnObserverReachesTheRunningHandlersYield) {
  doodlix::sim::Session s;
  std::int64_t queued_at = -1;
  // Set before Start so that it sees the trace from its first record. The test on queued_at makes
  // it act once, at the first tick from 500 on.
  s.OnTrace([&](const TraceRecord& r) {
    if (queued_at < 0 && r.ev == "tick" && r.Str("name") == "tmrDoodlix" && r.t >= 500) {
      queued_at = r.t;
      s.Key("a");  // inside a run: only queued
      EXPECT_TRUE(s.host().InputPending());
      EXPECT_THROW(s.Wait(1), std::logic_error) << "time cannot pass inside a handler";
    }
  });
  s.Start("");
  s.Wait(1000);
  ASSERT_EQ(queued_at, 500);
  // The tick's handler yields first; the key ends the saver there, in the same instant.
  std::int64_t unloaded_at = -1;
  // Stays at -1 if the saver was never unloaded, so that case fails the check below as well.
  for (const TraceRecord& r : s.Trace())
    if (r.ev == "unload" && r.Str("form") == "frmDoodlix") unloaded_at = r.t;
  EXPECT_EQ(unloaded_at, 500);
  // The run went on to 1000, so a timer that outlived the saver would have left later ticks here.
  EXPECT_EQ(doodlix::testing::TickTimes(s.Trace(), "tmrDoodlix").back(), 500) << "no tick after the saver ended";
  EXPECT_TRUE(s.program().frmAboutDoodlix.Visible());
}

TEST(SimSessionTest, ExposeRepaintsTheSaverWindow) {
  doodlix::sim::Session s;
  s.Start("");
  s.Wait(300);
  // Marks where the new records begin. Without it, a paint from before the expose would satisfy
  // the check.
  const std::size_t before = s.Trace().size();
  s.Expose();
  bool painted = false;
  for (std::size_t i = before; i < s.Trace().size(); ++i)
    if (s.Trace()[i].ev == "paint" && s.Trace()[i].Str("form") == "frmDoodlix") painted = true;
  EXPECT_TRUE(painted) << "expected a paint of frmDoodlix after expose";
}

TEST(SimSessionTest, SameScenarioGivesTheSameTraceByteForByte) {
  const Scenario scenario = ParseScenario(
      "start\n"
      "wait 700   # stamps\n"
      "move 100 100\n"
      "move 101 100\n"
      "expose\n"
      "wait 400\n"
      "key a\n"
      "wait 1200\n"
      "dblclick 10 10\n"
      "key ctrl+shift+S\n"
      "wait 4000\n");
  std::string first;
  for (int run = 0; run < 2; ++run) {
    // Each run gets its own session, while the parsed scenario is shared, so a difference can only
    // come from running it.
    doodlix::sim::Session s;
    s.Run(scenario);
    const std::string trace = s.TraceJson();
    if (run == 0) {
      first = trace;
      // Guards against an empty success: two traces with nothing in them would also be equal.
      EXPECT_NE(trace.find(R"("ev":"tick")"), std::string::npos);
      EXPECT_NE(trace.find(R"({"t":700,"ev":"input","line":"move 100 100"})"), std::string::npos)
          << "input records carry the line without its comment";
      // A line is stamped when it begins: the wait at 0, the move after it at 700. The wait is the
      // line that had a comment in the scenario, and here it ends at its number.
      EXPECT_NE(trace.find(R"({"t":0,"ev":"input","line":"wait 700"})"), std::string::npos);
    } else {
      EXPECT_EQ(trace, first) << "two runs of one scenario differ";
    }
  }
}

TEST(SimSessionTest, ScenarioFailuresAndEndsFollowTheScenario) {
  {
    doodlix::sim::Session s;
    try {
      s.Run(ParseScenario("start /c\nwait 100\nkey ctrl+shift+W\nwait 100\n"));
      ADD_FAILURE() << "a message box without an answer must stop the run";
    } catch (const ScenarioError& e) {
      // Lines count from 1, and the error names the key line, where the box came up, not the wait
      // after it.
      EXPECT_EQ(e.line(), 3);
      EXPECT_EQ(e.reason(), "no answer left for message box");
    }
  }
  {
    doodlix::sim::Session s;
    s.Run(ParseScenario("exit-windows refuse\nstart /c\nanswer yes\nkey ctrl+shift+W\nwait 10\n"));
    EXPECT_FALSE(s.Ended()) << "a refused ExitWindows leaves the program running";
    // The box was answered yes, so the program did ask to end the session, once, and rang the bell
    // once when refused.
    EXPECT_EQ(s.host().EndSessionCalls(), 1);
    EXPECT_EQ(s.host().BellCount(), 1);
  }
  {
    doodlix::sim::Session s;
    s.Run(ParseScenario("start /c\nanswer yes\nkey ctrl+shift+W\nwait 10\nkey a\n"));
    EXPECT_TRUE(s.Ended()) << "an accepted ExitWindows ends the program";
    EXPECT_EQ(s.Trace().back().ev, "end");
    // No wait comes before the key, so the program ends at 0. Had the later "wait 10" been carried
    // out, the clock would read 10.
    EXPECT_EQ(s.Now(), 0) << "the lines after the end are not carried out";
  }
  {
    doodlix::sim::Session s;
    try {
      s.Run(ParseScenario("fail-window frmNope\nstart\n"));
      ADD_FAILURE() << "an unknown form name must stop the run";
    } catch (const ScenarioError& e) {
      EXPECT_EQ(e.line(), 2);
      EXPECT_EQ(e.reason(), "no form named 'frmNope'");
    }
  }
}

}  // namespace
}  // namespace ui::sim
