// Checks the layer's own message box through the program's "Exit Windows?" box: every key and click
// that answers it gives the button the user meant, input aimed at the program's other windows while
// it is open does nothing, and it shows on the simulated screen with its sign, text and buttons,
// pixel for pixel as its golden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/doodlix-sim/doodlix_sim.h"
#include "tests/golden.h"
#include "tests/trace_query.h"
#include "ui/layer/control_side.h"
#include "ui/layer/form_side.h"
#include "ui/hosts/sim/scenario.h"

namespace doodlix {
namespace {

using doodlix::sim::Session;
constexpr int kYes = 6, kNo = 7;

// Opens the "Exit Windows?" box of a configure run; `user` answers it once it is open.
void Ask(Session& s, std::function<void(ui::WindowId)> user) {
  s.host().SetMessageBoxUser(std::move(user));
  s.host().SetEndSessionRefused(true);  // a Yes then beeps instead of ending the run
  s.Start("/c");
  s.Wait(1000);
  s.Key("ctrl+shift+W");
}

int AnswerOf(const Session& s) {
  const testing::Records boxes = testing::Select(s.Trace(), "msgbox");
  return boxes.size() == 1 ? static_cast<int>(boxes[0]->Int("answer")) : -1;
}

// The centres of the box's buttons, left to right, found by their grey faces on one row.
std::vector<ui::Rect> ButtonFaces(const ui::Surface& box) {
  for (int y = box.Height() - 1; y >= 0; --y) {
    std::vector<ui::Rect> faces;
    for (int x = 0; x < box.Width(); ++x) {
      if (box.At(x, y) != ui::kLightGrey) continue;
      const int start = x;
      while (x < box.Width() && box.At(x, y) == ui::kLightGrey) ++x;
      if (x - start > 20) faces.push_back({start, y, x - start, 1});
    }
    if (!faces.empty()) return faces;
  }
  return {};
}

TEST(LayerMessageBox, KeysPressTheButtonsMeant) {
  struct Case {
    std::string keys;
    int answer;
  };
  for (const Case& c : std::vector<Case>{{"y", kYes},
                                         {"n", kNo},
                                         {"Y", kYes},
                                         {"alt+y", kYes},
                                         {"alt+n", kNo},
                                         {"Enter", kYes},  // the first button has the focus
                                         {"Space", kYes},
                                         {"Esc", kNo},
                                         {"Tab Enter", kNo},
                                         {"Tab Tab Enter", kYes},
                                         {"shift+Tab Space", kNo},
                                         {"Right Enter", kNo},
                                         {"Left Left Enter", kYes},
                                         {"x ctrl+y F1 Tab n", kNo}}) {  // other keys do nothing
    SCOPED_TRACE(c.keys);
    Session s;
    Ask(s, [&](ui::WindowId) {
      for (const ui::InputEvent& e : ui::sim::KeyEvents(c.keys)) s.host().QueueInput(e);
    });
    EXPECT_EQ(AnswerOf(s), c.answer);
    EXPECT_EQ(s.host().EndSessionCalls(), c.answer == kYes ? 1 : 0);
    EXPECT_EQ(s.host().BellCount(), c.answer == kYes ? 1 : 0) << "a refused end beeps";
  }
}

TEST(LayerMessageBox, ClicksOnItsButtonsAnswerAndTheOtherWindowsGetNothingMeanwhile) {
  for (const std::size_t button : {0u, 1u}) {
    SCOPED_TRACE("button " + std::to_string(button));
    Session s;
    bool seen = false;
    Ask(s, [&](ui::WindowId box) {
      seen = true;
      const ui::WindowLayout& at = s.host().LayoutOf(box);
      EXPECT_EQ(at.role, ui::WindowRole::kMessageBox);
      EXPECT_EQ(at.owner, s.program().frmAboutDoodlix.hWnd());
      EXPECT_EQ(at.title, "Doodlix'N Tavs!");
      EXPECT_EQ(s.host().ActiveWindow(), box) << "the box is in front and active";
      const std::vector<ui::Rect> faces = ButtonFaces(s.host().ClientPixels(box));
      ASSERT_EQ(faces.size(), 2u) << "Yes and No";
      // First the OK button of the about window below, which must not end the program, then the
      // box's button.
      const ui::Rect ok = ui::ControlSide::BoundsPx(s.program().frmAboutDoodlix.cmdOk);
      const ui::Rect about = ui::FormSide::ClientPx(s.program().frmAboutDoodlix);
      s.host().QueuePointer(ui::InputEvent::Kind::kClick, about.x + ok.x + 3, about.y + ok.y + 3);
      s.host().QueueInput([] {
        ui::InputEvent key;
        key.key_code = 'Q';
        key.shift = ui::kCtrlMask | ui::kShiftMask;  // the about window's quit command
        key.char_code = 17;
        return key;
      }());
      const ui::Rect& f = faces[button];
      s.host().QueuePointer(ui::InputEvent::Kind::kClick, at.client.x + f.x + f.w / 2, at.client.y + f.y);
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(AnswerOf(s), button == 0 ? kYes : kNo);
    EXPECT_FALSE(s.Ended()) << "neither the OK click nor Ctrl+Shift+Q reached the about window";
    EXPECT_TRUE(s.program().frmAboutDoodlix.Visible());
  }
}

TEST(LayerMessageBox, ShowsOnTheScreenWithItsSignTextAndButtons) {
  Session s;
  ui::Surface shot;
  ui::WindowLayout where;
  Ask(s, [&](ui::WindowId box) {
    shot = s.Screenshot();
    where = s.host().LayoutOf(box);
    s.host().QueueInput(ui::sim::KeyEvents("n").front());
  });
  ASSERT_GT(shot.Width(), 0);
  const ui::Rect c = where.client;
  int yellow = 0, black = 0;
  for (int y = c.y; y < c.y + c.h; ++y)
    for (int x = c.x; x < c.x + c.w; ++x) {
      yellow += shot.At(x, y) == ui::Rgb(255, 255, 0) ? 1 : 0;
      black += shot.At(x, y) == ui::kBlack ? 1 : 0;
    }
  EXPECT_GT(yellow, 200) << "the exclamation sign's disc";
  EXPECT_GT(black, 300) << "the mark, the text and the buttons' outlines";
  EXPECT_EQ(shot.At(c.x + c.w - 2, c.y + 2), ui::kWhite) << "the classic white box";
  EXPECT_EQ(shot.At(where.outer.x + where.outer.w / 2, where.outer.y + 6), ui::kNavy)
      << "the box's title bar is the active one";
  EXPECT_EQ(AnswerOf(s), kNo);
  EXPECT_EQ(testing::CompareWithGolden(shot, "exit_windows_box.png"), "");
}

}  // namespace
}  // namespace doodlix
