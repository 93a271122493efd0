// Input another program made up (marked `sent` by its host) is dropped by the layer: a burst of it
// neither ends the saver, nor acts in the about window, nor answers the "Exit Windows?" box, while
// the same input from the user's own keyboard and mouse right after it does each of those.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/doodlix-sim/doodlix_sim.h"
#include "tests/trace_query.h"
#include "ui/layer/control_side.h"
#include "ui/layer/form_side.h"
#include "ui/hosts/sim/scenario.h"

namespace doodlix {
namespace {

using doodlix::sim::Session;
using testing::Select;
constexpr int kNo = 7;

// Queues the keys as another program would send them.
void SendKeys(Session& s, std::string_view keys) {
  for (ui::InputEvent e : ui::sim::KeyEvents(keys)) {
    e.sent = true;
    s.host().QueueInput(e);
  }
}

// The about window's OK button, in screen pixels.
ui::Rect OkButton(Session& s) {
  const ui::Rect ok = ui::ControlSide::BoundsPx(s.program().frmAboutDoodlix.cmdOk);
  const ui::Rect about = ui::FormSide::ClientPx(s.program().frmAboutDoodlix);
  return {about.x + ok.x + ok.w / 2, about.y + ok.y + ok.h / 2, 1, 1};
}

std::size_t Dropped(Session& s) { return Select(s.Trace(), "sent").size(); }

TEST(SimSentInput, NeitherEndsTheSaverNorActsInTheAboutWindow) {
  Session s;
  s.Start("");
  s.Wait(700);
  // Every key that ends the saver, as one fast burst, and a mouse path far longer than a burst.
  SendKeys(s, "a Enter Esc Space x Backspace Tab ctrl+a");
  for (int i = 0; i < 30; ++i) s.host().QueuePointer(ui::InputEvent::Kind::kMouseMove, 10 + 13 * i, 20 + 7 * i, true);
  s.host().QueuePointer(ui::InputEvent::Kind::kClick, 300, 200, true);
  s.Wait(1000);
  EXPECT_TRUE(s.program().frmDoodlix.Visible()) << "the saver runs on";
  EXPECT_TRUE(Select(s.Trace(), "load", "form", "frmAboutDoodlix").empty());
  EXPECT_GE(Dropped(s), 31u) << "each event made up was seen and dropped";

  s.Key("a");  // the user's own key
  ASSERT_TRUE(s.program().frmAboutDoodlix.Visible()) << "a real key still ends the saver";
  s.Wait(500);
  // Each way out of the about window, sent: quit, OK by key and by click, the emblem, the box.
  const std::size_t before = Dropped(s);
  SendKeys(s, "ctrl+shift+Q Enter Space alt+o ctrl+shift+S ctrl+shift+W ctrl+shift+R");
  const ui::Rect ok = OkButton(s);
  s.host().QueuePointer(ui::InputEvent::Kind::kClick, ok.x, ok.y, true);
  s.host().QueuePointer(ui::InputEvent::Kind::kDblClick, ok.x, ok.y, true);
  s.Wait(500);
  EXPECT_FALSE(s.Ended());
  EXPECT_TRUE(s.program().frmAboutDoodlix.Visible());
  EXPECT_FALSE(s.program().frmDoodlix.Visible()) << "Ctrl+Shift+R did not bring the saver back";
  EXPECT_TRUE(Select(s.Trace(), "msgbox").empty()) << "Ctrl+Shift+W opened no box";
  EXPECT_GT(Dropped(s), before);

  s.Click(ok.x, ok.y);  // the user's own click
  EXPECT_TRUE(s.Ended()) << "a real click on OK ends the program";
}

TEST(SimSentInput, DoesNotAnswerTheBox) {
  Session s;
  bool asked = false;
  s.host().SetEndSessionRefused(true);
  s.host().SetMessageBoxUser([&](ui::WindowId box) {
    asked = true;
    // Yes by every key and by a click on it, sent; then the user's own No.
    SendKeys(s, "y Enter Space alt+y");
    const ui::WindowLayout& at = s.host().LayoutOf(box);
    s.host().QueuePointer(ui::InputEvent::Kind::kClick, at.client.x + at.client.w / 4,
                          at.client.y + at.client.h - 12, true);
    s.host().QueueInput(ui::sim::KeyEvents("n").front());
  });
  s.Start("/c");
  s.Wait(1000);
  s.Key("ctrl+shift+W");
  ASSERT_TRUE(asked);
  const testing::Records boxes = Select(s.Trace(), "msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->Int("answer"), kNo);
  EXPECT_EQ(s.host().EndSessionCalls(), 0);
  EXPECT_GE(Dropped(s), 5u);
}

}  // namespace
}  // namespace doodlix
