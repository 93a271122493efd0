// Checks the shared double-click rule: which presses and releases make a click or a double click,
// when the system counts the presses and when the rule decides from their time and place.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/kit/double_click.h"

namespace ui {
namespace {

// One step: a press (at t, x) or a release, and what it must make: "" nothing, "C" a click, "D" a
// double click.
struct Step {
  bool press;
  std::int64_t t;
  int x;
  std::optional<bool> second;
  std::string makes;
};

std::string Events(const std::vector<Step>& steps) {
  DoubleClickRule rule;
  std::string out;
  for (const Step& s : steps) {
    const auto kind = s.press ? rule.Press(s.t, s.x, 10, s.second) : rule.Release();
    out += !kind ? "." : *kind == InputEvent::Kind::kDblClick ? "D" : "C";
  }
  return out;
}

TEST(DoubleClickRule, MakesClicksAndDoubleClicksInTheOriginalOrder) {
  const auto down = [](std::int64_t t, int x = 5, std::optional<bool> second = {}) { return Step{true, t, x, second, ""}; };
  const Step up{false, 0, 0, {}, ""};
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string want;
  };
  for (const Case& c : std::vector<Case>{
           {"one click", {down(0), up}, ".C"},
           {"a double click: its release makes no click", {down(0), up, down(300), up}, ".CD."},
           {"a third press starts over", {down(0), up, down(300), up, down(400), up}, ".CD..C"},
           {"too slow", {down(0), up, down(501), up}, ".C.C"},
           {"just in time", {down(0), up, down(500), up}, ".CD."},
           {"too far", {down(0, 5), up, down(100, 8), up}, ".C.C"},
           {"near enough", {down(0, 5), up, down(100, 7), up}, ".CD."},
           {"the system says second", {down(0, 5, false), up, down(900, 50, true), up}, ".CD."},
           {"the system says first", {down(0, 5, false), up, down(100, 5, false), up}, ".C.C"},
       }) {
    EXPECT_EQ(Events(c.steps), c.want) << c.name;
  }
}

}  // namespace
}  // namespace ui
