// Checks the layer's own promises on the simulation host, with small test forms instead of the
// program: timer deadlines and their restarts, the yield's order, loading on first touch, unloading
// from inside a handler, and an end that stops everything at once.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/app.h"
#include "ui/layer/control_side.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/layer/layer.h"
#include "ui/hosts/sim/scenario.h"
#include "ui/hosts/sim/sim_host.h"
#include "ui/winapi.h"

namespace ui {
namespace {

// A form with two timers whose handlers the test sets, and a log of what ran.
class TestForm : public Form {
 public:
  explicit TestForm(App& app)
      : Form(app, "frmTest", Design()),
        tmrA(*this, "tmrA", {100, true}, [this] { Run("A", on_a); }),
        tmrB(*this, "tmrB", {250, false}, [this] { Run("B", on_b); }) {}

  static FormDesign Design() {
    FormDesign d;
    d.border = BorderStyle::kFixedDialog;
    d.client_width_twips = 1500;
    d.client_height_twips = 1500;
    return d;
  }

  Timer tmrA;
  Timer tmrB;
  std::function<void()> on_a, on_b, on_load, on_key;
  std::vector<std::string> log;
  int loads = 0;
  int kept_value = 0;  // a window-level value: survives unloading

 protected:
  void Form_Load() override {
    ++loads;
    if (on_load) on_load();
  }
  void Form_KeyDown(std::int16_t& KeyCode, std::int16_t) override {
    log.push_back("key" + std::to_string(KeyCode));
    if (on_key) on_key();
  }

 private:
  void Run(const std::string& name, const std::function<void()>& body) {
    log.push_back(name + "@" + std::to_string(LayerOf(app()).Now()));
    if (body) body();
  }
};

class LayerTest : public ::testing::Test {
 protected:
  // Runs everything due up to t through the layer's loop, as every host does.
  void RunUntil(std::int64_t t) {
    LayerOf(app).RunUntil(t);
    if (host.NowMs() < t) host.AdvanceTo(t);
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& entry : form.log) n += entry.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  sim::SimHost host;
  App app{host, ""};
  TestForm form{app};
};

TEST_F(LayerTest, ATimerTicksOncePerIntervalWithoutDrift) {
  LayerOf(app).Start([this] { form.Show(); });
  RunUntil(60000);
  EXPECT_EQ(Count("A@"), 600) << "a 100 ms timer over 60 s";
  EXPECT_EQ(form.log.back(), "A@60000");
}

TEST_F(LayerTest, ALateLoopFiresOnceAndKeepsThePhase) {
  LayerOf(app).Start([this] { form.Show(); });
  host.AdvanceTo(1050);  // the loop comes back ten periods late
  LayerOf(app).RunUntil(1050);
  EXPECT_EQ(form.log, (std::vector<std::string>{"A@1050"})) << "no burst of catch-up ticks";
  EXPECT_EQ(LayerOf(app).NextDeadline(), 1100) << "the next tick stays on the 100 ms grid";
}

TEST_F(LayerTest, SettingIntervalOrEnablingRestartsThePeriod) {
  form.on_a = [this] {
    if (LayerOf(app).Now() == 200) form.tmrA.SetInterval(1);   // fires at the next turn of the loop
    if (LayerOf(app).Now() == 201) form.tmrA.SetInterval(300);
  };
  LayerOf(app).Start([this] { form.Show(); });
  RunUntil(250);
  form.tmrB.SetEnabled(true);   // at 250: first tick at 500
  RunUntil(300);
  form.tmrB.SetEnabled(true);   // already on: the period goes on
  RunUntil(400);
  form.tmrA.SetEnabled(false);  // stops at once
  RunUntil(1000);
  form.tmrA.SetEnabled(true);   // at 1000: first tick at 1300
  RunUntil(1300);
  EXPECT_EQ(form.log, (std::vector<std::string>{"A@100", "A@200", "A@201", "B@500", "B@750", "B@1000",
                                                "B@1250", "A@1300"}));
}

TEST_F(LayerTest, AHandlerIsNeverReenteredByItsOwnTimer) {
  int depth = 0, max_depth = 0;
  form.on_a = [&] {
    max_depth = std::max(max_depth, ++depth);
    if (LayerOf(app).Now() == 100) {
      host.AdvanceTo(600);  // a slow handler: its own timer and B fall due meanwhile
      app.DoEvents();
    }
    --depth;
  };
  LayerOf(app).Start([this] {
    form.Show();
    form.tmrB.SetEnabled(true);
  });
  RunUntil(100);
  EXPECT_EQ(max_depth, 1);
  EXPECT_EQ(form.log, (std::vector<std::string>{"A@100", "B@600", "A@600"}))
      << "only the other timer ran in the yield; the late timer then fires once";
}

TEST_F(LayerTest, TheYieldRunsPendingInputBeforeDueTimers) {
  form.on_a = [&] {
    if (LayerOf(app).Now() != 100) return;
    host.AdvanceTo(400);  // B (enabled at 0, 250 ms) is due now
    InputEvent key;
    key.key_code = 'K';
    host.QueueInput(key);
    app.DoEvents();
    form.log.push_back("after yield");
  };
  LayerOf(app).Start([this] {
    form.Show();
    form.tmrB.SetEnabled(true);
  });
  RunUntil(100);
  EXPECT_EQ(form.log, (std::vector<std::string>{"A@100", "key75", "B@400", "after yield", "A@400"}));
}

TEST_F(LayerTest, TouchingAnUnloadedFormLoadsItAndReloadingRestoresTheDesign) {
  LayerOf(app).Start([] {});
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_EQ(form.tmrA.Interval(), 100) << "reading a control loads its form";
  EXPECT_TRUE(form.IsLoaded());
  EXPECT_EQ(form.loads, 1);
  form.tmrA.SetInterval(40);
  form.kept_value = 7;
  form.Unload();
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_EQ(LayerOf(app).NextDeadline(), std::nullopt) << "unloading stops the timers";
  EXPECT_TRUE(form.tmrA.Enabled());
  EXPECT_EQ(form.loads, 2);
  EXPECT_EQ(form.tmrA.Interval(), 100) << "controls come back with their design settings";
  EXPECT_EQ(form.kept_value, 7) << "window-level values keep theirs";
}

TEST_F(LayerTest, AFormMayUnloadItselfInsideItsOwnHandler) {
  form.on_a = [&] {
    form.Unload();
    form.log.push_back(form.IsLoaded() ? "still loaded" : "unloaded");
  };
  LayerOf(app).Start([this] {
    form.Show();
    // Another form keeps the program alive after frmTest is gone.
  });
  Form other(app, "frmOther", TestForm::Design());
  other.Show();
  RunUntil(1000);
  EXPECT_EQ(form.log, (std::vector<std::string>{"A@100", "unloaded"}));
  EXPECT_FALSE(LayerOf(app).Ended());
}

TEST_F(LayerTest, EndStopsEverythingAtOnce) {
  form.on_a = [&] {
    InputEvent key;
    key.key_code = 'E';
    host.QueueInput(key);
    app.DoEvents();                       // the key handler ends the program inside the yield
    form.log.push_back("rest of the tick");
  };
  form.on_key = [&] { app.End(); };
  LayerOf(app).Start([this] { form.Show(); });
  RunUntil(1000);
  EXPECT_TRUE(LayerOf(app).Ended());
  EXPECT_EQ(form.log, (std::vector<std::string>{"A@100", "key69"}));
}

TEST_F(LayerTest, TheProgramEndsWhenItsLastWindowIsUnloaded) {
  form.on_a = [&] { form.Unload(); };
  LayerOf(app).Start([this] { form.Show(); });
  RunUntil(1000);
  EXPECT_TRUE(LayerOf(app).Ended());
}

TEST_F(LayerTest, FailingWindowCreationRaisesARuntimeError) {
  host.SetOpenWindowFailure([](WindowId, const WindowLayout&) { return true; });
  bool trapped = false;
  LayerOf(app).Start([&] {
    try {
      form.Show();
    } catch (const RuntimeError&) {
      trapped = true;
    }
  });
  EXPECT_TRUE(trapped);
  EXPECT_FALSE(form.IsLoaded());
}

TEST_F(LayerTest, FixedDialogFrameCutsTheClientAreaWhenTheOuterHeightShrinks) {
  LayerOf(app).Start([this] { form.Show(); });
  const int full = form.ScaleHeight();
  EXPECT_EQ(full, 100) << "1500 twips of client area are 100 pixels";
  form.SetHeight(form.Height() - 300);
  EXPECT_EQ(form.ScaleHeight(), 80) << "the frame keeps its size; the client area loses 20 pixels";
  EXPECT_EQ(form.ScaleWidth(), 100);
}

// The loop's own checks guard every host: a host whose clock goes back, and input that never runs
// out at one moment, stop the loop with a logic error instead of running on wrongly.
class BrokenClockHost : public sim::SimHost {
 public:
  std::int64_t NowMs() override { return back_ ? 0 : SimHost::NowMs(); }
  void WaitForWork(std::optional<std::int64_t> deadline_ms) override {
    SimHost::WaitForWork(deadline_ms);
    back_ = SimHost::NowMs() >= 300;  // from 300 ms on the clock reads 0 again
  }

 private:
  bool back_ = false;
};

class EndlessInputHost : public sim::SimHost {
 public:
  std::optional<InputEvent> NextInput() override {
    InputEvent move;
    move.kind = InputEvent::Kind::kMouseMove;
    return move;  // always more, at the same moment
  }
};

TEST(LayerLoopChecks, AClockThatGoesBackOrInputWithoutEndStopsTheLoop) {
  {
    BrokenClockHost host;
    App app{host, ""};
    TestForm form{app};
    LayerOf(app).Start([&] { form.Show(); });
    try {
      LayerOf(app).RunUntil(1000);
      ADD_FAILURE() << "a clock going back must stop the loop";
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find("clock went back from 200 to 0 ms"), std::string::npos) << e.what();
    }
  }
  {
    EndlessInputHost host;
    App app{host, ""};
    TestForm form{app};
    EXPECT_THROW(LayerOf(app).Start([&] { form.Show(); }), std::logic_error);
  }
}

// A picture is rendered once for the whole run: setting it again, on any load, gives the same
// bitmap (so a host uploads it once), and drawing on the box makes a new one.
TEST(LayerPictures, ArePaintedOnceAndKeepTheirBitmap) {
  static const char* const kDot[] = {"2 2 2 1", ". c None", "r c #FF0000", "r.", ".r"};
  static const char* const kBar[] = {"2 2 1 1", "b c #0000FF", "bb", "bb"};
  const Image dot = DecodeXpm(kDot, 5), bar = DecodeXpm(kBar, 4);
  sim::SimHost host;
  App app{host, ""};
  struct PictureForm : Form {
    explicit PictureForm(App& a)
        : Form(a, "frmPictures", TestForm::Design()),
          picA(*this, "picA", Design()),
          picB(*this, "picB", Design()) {}
    static PictureBoxDesign Design() {
      PictureBoxDesign d;
      d.at = {0, 0, 30, 30};
      d.auto_size = true;
      return d;
    }
    PictureBox picA, picB;
  } form{app};
  std::uint64_t dot_id = 0, again_id = 0, reload_id = 0, drawn_id = 0;
  LayerOf(app).Start([&] {
    form.Show();
    form.picA.SetPicture({&dot, "dot"});
    dot_id = ui::ControlSide::Content(form.picA)->id;
    form.picA.SetPicture({&bar, "bar"});
    EXPECT_NE(ui::ControlSide::Content(form.picA)->id, dot_id);
    form.picA.SetPicture({&dot, "dot"});
    again_id = ui::ControlSide::Content(form.picA)->id;
    form.picB.SetPicture({&dot, "dot"});
    EXPECT_EQ(ui::ControlSide::Content(form.picB)->id, dot_id) << "another box with the same picture shares it";
    form.Unload();
    form.picA.SetPicture({&dot, "dot"});
    reload_id = ui::ControlSide::Content(form.picA)->id;
    // A copy onto the box from a part of the other picture is a new drawing.
    form.picB.SetPicture({&bar, "bar"});
    app.Api().BitBlt(form.picA.hDC(), 1, 0, 1, 2, form.picB.hDC(), 0, 0, kSrcCopyCode);
    drawn_id = ui::ControlSide::Content(form.picA)->id;
    EXPECT_EQ(ui::ControlSide::Content(form.picA)->pixels.At(1, 0), Rgb(0, 0, 255));
    EXPECT_EQ(ui::ControlSide::Content(form.picA)->pixels.At(0, 0), Rgb(255, 0, 0));
  });
  EXPECT_EQ(again_id, dot_id);
  EXPECT_EQ(reload_id, dot_id) << "loading the form again renders nothing anew";
  EXPECT_NE(drawn_id, dot_id);
}

// A maximized form follows the screen when the host says it changed (a RandR change, or a hack
// or preview window resized): new window size, new client size, drawn anew and repainted.
TEST(LayerScreenChanges, AMaximizedFormFollowsTheScreen) {
  sim::SimHost host;
  host.SetScreenSize({640, 480});
  App app{host, ""};
  struct Maximized : Form {
    explicit Maximized(App& a) : Form(a, "frmFull", Design()) {}
    static FormDesign Design() {
      FormDesign d;
      d.window_state = kMaximized;
      d.back_color = Rgb(0, 0, 255);
      return d;
    }
    int paints = 0;
    void Form_Paint() override { ++paints; }
  } full{app};
  TestForm dialog{app};
  LayerOf(app).Start([&] {
    full.Show();
    dialog.Show();
  });
  ASSERT_EQ(full.ScaleWidth(), 640);
  const int paints = full.paints;
  const Rect dialog_before = host.LayoutOf(dialog.hWnd()).outer;
  host.SetScreenSize({200, 150});
  InputEvent changed;
  changed.kind = InputEvent::Kind::kScreenChanged;
  host.QueueInput(changed);
  LayerOf(app).RunUntil(host.NowMs());
  EXPECT_EQ(full.ScaleWidth(), 200);
  EXPECT_EQ(full.ScaleHeight(), 150);
  EXPECT_EQ(host.LayoutOf(full.hWnd()).outer, (Rect{0, 0, 200, 150}));
  EXPECT_EQ(host.ClientPixels(full.hWnd()).Width(), 200);
  EXPECT_EQ(host.ClientPixels(full.hWnd()).At(199, 149), Rgb(0, 0, 255)) << "drawn anew at the new size";
  EXPECT_EQ(full.paints, paints + 1) << "and repainted";
  EXPECT_EQ(host.LayoutOf(dialog.hWnd()).outer, dialog_before) << "a dialog keeps its place";
}


// A host whose primary monitor the test moves, noting the last rectangle each window was given.
class MonitorsHost : public sim::SimHost {
 public:
  Rect PrimaryArea() override { return primary_; }
  void SetWindowLayout(WindowId id, const WindowLayout& layout) override {
    placed[id] = layout.outer;
    SimHost::SetWindowLayout(id, layout);
  }
  // A new layout, and the host's news of it.
  void Change(Size screen, Rect primary) {
    SetScreenSize(screen);
    primary_ = primary;
    InputEvent changed;
    changed.kind = InputEvent::Kind::kScreenChanged;
    QueueInput(changed);
  }
  std::map<WindowId, Rect> placed;

 private:
  Rect primary_{0, 0, 640, 480};
};

// A dialog that a new layout leaves partly off the primary monitor is moved back onto it by the
// least move (to its corner when the monitor is smaller than the dialog); one wholly on it stays.
TEST(LayerScreenChanges, ADialogIsKeptOnThePrimaryMonitor) {
  struct Case {
    const char* what;
    int x, y;          // the dialog's corner before, in pixels from the primary monitor's
    Size screen;       // the new layout
    Rect primary;
    int want_x, want_y;  // its corner afterwards; -1: the far edge less its size
  };
  const std::vector<Case> cases = {
      {"the screen shrunk under it", 500, 380, {320, 240}, {0, 0, 320, 240}, -1, -1},
      {"a screen smaller than it", 100, 100, {80, 60}, {0, 0, 80, 60}, 0, 0},
      {"the primary monitor now the right one", 300, 200, {960, 480}, {640, 0, 320, 240}, -1, -1},
      {"above and left of a monitor that moved", -50, -20, {640, 480}, {100, 50, 400, 300}, 100, 50},
      {"still on it", 10, 10, {1024, 768}, {0, 0, 1024, 768}, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MonitorsHost host;
    host.SetScreenSize({640, 480});
    App app{host, ""};
    TestForm dialog{app};
    LayerOf(app).Start([&] {
      dialog.Move(PixelsToTwips(c.x), PixelsToTwips(c.y));
      dialog.Show();
    });
    const Rect before = host.LayoutOf(dialog.hWnd()).outer;
    host.placed.clear();
    host.Change(c.screen, c.primary);
    LayerOf(app).RunUntil(host.NowMs());
    const int want_x = c.want_x >= 0 ? c.want_x : c.primary.x + c.primary.w - before.w;
    const int want_y = c.want_y >= 0 ? c.want_y : c.primary.y + c.primary.h - before.h;
    const Rect after = host.LayoutOf(dialog.hWnd()).outer;
    EXPECT_EQ(after, (Rect{want_x, want_y, before.w, before.h}));
    const bool stays = after == Rect{c.primary.x + c.x, c.primary.y + c.y, before.w, before.h};
    EXPECT_EQ(host.placed.count(dialog.hWnd()), stays ? 0u : 1u) << "moved only when it had to be";
  }
}

// The layer's message box, open when the layout changes, is centred on the new primary monitor.
TEST(LayerScreenChanges, TheOpenBoxIsCentredOnTheNewPrimaryMonitor) {
  MonitorsHost host;
  host.SetScreenSize({640, 480});
  App app{host, ""};
  TestForm dialog{app};
  const Rect primary{640, 100, 320, 240};
  Rect box_size;
  WindowId box = kNoWindow;
  host.SetMessageBoxUser([&](WindowId id) {
    box = id;
    box_size = host.LayoutOf(id).outer;
    host.Change({960, 480}, primary);
    host.QueueInput(sim::KeyEvents("Enter").front());
  });
  dialog.on_key = [&] { app.MsgBox("Sure?", 4, "Box"); };
  LayerOf(app).Start([&] { dialog.Show(); });
  host.QueueInput(sim::KeyEvents("a").front());
  LayerOf(app).RunUntil(host.NowMs());
  ASSERT_NE(box, kNoWindow) << "the box opened";
  ASSERT_EQ(host.placed.count(box), 1u) << "the box was placed anew";
  EXPECT_EQ(host.placed[box], (Rect{primary.x + (primary.w - box_size.w) / 2,
                                    primary.y + (primary.h - box_size.h) / 2, box_size.w, box_size.h}));
}

}  // namespace
}  // namespace ui
