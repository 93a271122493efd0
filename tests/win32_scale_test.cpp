// Checks the Windows host's choice of a whole drawing factor for a monitor's DPI, as a table over
// the scales Windows offers (and a few it does not), and the mouse positions mapped back through
// that factor.
#include <gtest/gtest.h>

#include "ui/hosts/win32/win32_scale.h"

namespace ui::win32 {
namespace {

TEST(Win32ScaleTest, EachScaleGetsTheNearestWholeFactorHalvesDown) {
  struct Case {
    int dpi;
    int factor;
  };
  const Case cases[] = {
      {0, 1},   {72, 1},  {96, 1},   // 100 %
      {120, 1},                      // 125 %
      {144, 1},                      // 150 %: half way, down
      {145, 2}, {168, 2},            // 175 %
      {192, 2},                      // 200 %
      {240, 2},                      // 250 %: half way, down
      {264, 3}, {288, 3},            // 275 %, 300 %
      {336, 3}, {337, 4}, {384, 4},  // 350 %, just above, 400 %
      {480, 5},                      // 500 %
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleForDpi(c.dpi), c.factor) << "at " << c.dpi << " DPI";
  }
}

TEST(Win32ScaleTest, PositionsOutsideTheWindowStayOutsideWhenScaledBack) {
  struct Case {
    int value;
    int divisor;
    int quotient;
  };
  const Case cases[] = {
      {0, 2, 0}, {1, 2, 0}, {2, 2, 1}, {5, 3, 1},
      {-1, 2, -1}, {-2, 2, -1}, {-3, 2, -2}, {-7, 3, -3},
      {7, 1, 7}, {-7, 1, -7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloorDiv(c.value, c.divisor), c.quotient) << c.value << " / " << c.divisor;
  }
}

}  // namespace
}  // namespace ui::win32
