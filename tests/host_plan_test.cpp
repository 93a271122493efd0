// The plans of the real hosts' fuzzer (tests/fuzz/host_plan.h): every line one its host's driver
// carries out, bounded, and over many seeds every kind of input and fault it is there for.
#include "tests/fuzz/host_plan.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace doodlix::fuzz {
namespace {

// Splits a plan into lines and each line into words, so "wait 500" becomes {"wait", "500"}. Empty
// lines and those starting with '#' are dropped, so an index into the result counts commands, not
// lines of text.
std::vector<std::vector<std::string>> Lines(const std::string& plan) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(plan);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    lines.push_back(w);
  }
  return lines;
}

bool IsNumberIn(const std::string& s, int lo, int hi) {
  // Digits only and at most six of them, so std::stoi below can neither throw nor overflow; a sign
  // such as in "-1" is refused here, whatever the range.
  if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  const int n = std::stoi(s);
  return n >= lo && n <= hi;
}

// Whether the line is one the driver of HOST knows, with its arguments in their ranges; the
// reason when not.
std::string Problem(const std::vector<std::string>& w, HostKind host) {
  const std::string& word = w[0];
  const std::size_t args = w.size() - 1;
  auto numbers = [&](std::size_t n, int lo, int hi) {
    // The exact count is checked before the loop, which keeps w[i] within the line.
    if (args != n) return false;
    for (std::size_t i = 1; i <= n; ++i)
      if (!IsNumberIn(w[i], lo, hi)) return false;
    return true;
  };
  const std::set<std::string> sizes = {"320 240", "640 480", "800 600", "1024 768"};
  if (word == "screen" || word == "randr") {
    return args == 2 && sizes.count(w[1] + " " + w[2]) ? "" : "a size the desktop does not have";
  }
  if (word == "start") {
    const std::set<std::string> ok = {"/c", "/C", "/s"};
    // The bare "start" is refused for Wine alone. The web host takes it or exactly "/c"; "/C"
    // fails there because the comparison minds case.
    if (host == HostKind::kWine && args == 0) return "DOODLIX.SCR without /s";
    if (host == HostKind::kWeb && args == 1 && w[1] != "/c") return "a command line the page cannot give";
    return args == 0 || (args == 1 && ok.count(w[1])) ? "" : "a command line";
  }
  // Has to stand before the shared time check below, which would accept a pause for every host.
  if (word == "pause" && host == HostKind::kWeb) return "a page stopped";
  // Bounds a single wait only; the sum over a plan is checked by the first test.
  if (word == "wait" || word == "wait-end" || word == "pause") return numbers(1, 0, kMaxPlanWaitMs) ? "" : "a time";
  if (word == "keys") return args >= 1 ? "" : "no key";
  if (word == "moves") return numbers(1, 1, 12) ? "" : "a move count";
  if (word == "move") return numbers(2, 0, 999) ? "" : "a point";
  if (word == "click" || word == "dblclick") {
    if (args != 3) return "a click's arguments";
    // Both ends count, so (342, 370) is still accepted. Points on the box or the screen get the
    // wider range up to 999, whatever size the plan's screen has.
    if (w[1] == "about") return IsNumberIn(w[2], 0, 342) && IsNumberIn(w[3], 0, 370) ? "" : "outside the about window";
    if (w[1] == "box" || w[1] == "screen") return IsNumberIn(w[2], 0, 999) && IsNumberIn(w[3], 0, 999) ? "" : "a point";
    return "a click's target";
  }
  const bool x11 = host == HostKind::kX11, wayland = host == HostKind::kWayland;
  // From here on the faults depend on the host: unmap and destroy are for X11, hide for Wayland,
  // close and the window changes for both, and none of them for Wine or the web. A wrong argument
  // count gives the same reason as a wrong host.
  if (word == "unmap" || word == "destroy") return x11 && args == 0 ? "" : "a fault this host cannot have";
  if (word == "hide") return wayland && args == 0 ? "" : "a fault this host cannot have";
  if (word == "close") return (x11 || wayland) && args == 0 ? "" : "a fault this host cannot have";
  if (word == "move-window") return (x11 || wayland) && numbers(2, 0, 999) ? "" : "a window move";
  if (word == "resize-window") return (x11 || wayland) && numbers(2, 1, 900) ? "" : "a window size";
  if (word == "signal") {
    const std::set<std::string> ok = {"TERM", "INT", "HUP", "KILL"};
    // Leaves TERM and KILL for Wine; the other hosts may get all four.
    if (host == HostKind::kWine && args == 1 && (w[1] == "INT" || w[1] == "HUP"))
      return "a signal a windowed program under Wine never gets";
    return args == 1 && ok.count(w[1]) ? "" : "a signal";
  }
  // A word added to the generator needs a rule above, or the first test fails on it.
  return "an unknown word";
}

TEST(HostPlan, EveryLineIsOneItsHostCarriesOutAndThePlanIsBounded) {
  for (HostKind host : {HostKind::kX11, HostKind::kWayland, HostKind::kWine, HostKind::kWeb}) {
    for (std::uint64_t seed = 0; seed < 3000; ++seed) {
      const auto lines = Lines(MakeHostPlan(seed, host));
      // Names the seed and host in each failure below, which is enough to make the same plan
      // again.
      SCOPED_TRACE("seed " + std::to_string(seed) + ", host " + std::to_string(static_cast<int>(host)));
      // ASSERT rather than EXPECT: the checks below index the first two lines and the last, so a
      // shorter plan must stop the test here.
      ASSERT_GE(lines.size(), 3u);
      EXPECT_LE(static_cast<int>(lines.size()), kMaxPlanActions);
      EXPECT_EQ(lines[0][0], "screen");
      EXPECT_EQ(lines[1][0], "start");
      EXPECT_EQ(lines.back()[0], "signal");  // the run ends at the latest with the plan
      int waited = 0;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& w = lines[i];
        EXPECT_EQ(Problem(w, host), "") << "line " << i << ": " << w[0];
        // A failed Problem check does not stop the loop, so the word count is tested again before
        // w[1] is read. All three kinds of waiting share one budget.
        if ((w[0] == "wait" || w[0] == "wait-end" || w[0] == "pause") && w.size() == 2) waited += std::stoi(w[1]);
        // Together with the check of lines[1] above, this allows one start, in second place; the
        // next check likewise keeps signal to the last line.
        if (i > 1) {
          EXPECT_NE(w[0], "start");
        }
        if (i + 1 < lines.size()) {
          EXPECT_NE(w[0], "signal");
        }
      }
      EXPECT_LE(waited, kMaxPlanWaitMs);
    }
  }
}

// Over a thousand seeds each host's plans have all they are for, and different seeds make
// different plans: a generator that stopped reaching one of these would be noticed here.
TEST(HostPlan, ManySeedsReachEveryInputAndFault) {
  for (HostKind host : {HostKind::kX11, HostKind::kWayland}) {
    std::map<std::string, int> seen;
    std::set<std::string> plans;
    for (std::uint64_t seed = 1; seed <= 1000; ++seed) {
      const std::string plan = MakeHostPlan(seed, host);
      // Compared from the first line break on, so plans that differ in their first line alone
      // count as the same.
      plans.insert(plan.substr(plan.find('\n')));
      const auto lines = Lines(plan);
      // Remembered for the whole plan, since a long wait is counted as crossing the page pause
      // only on the 320 wide screen.
      const bool small = lines[0][1] == "320";
      for (const auto& w : lines) {
        const std::string& word = w[0];
        if (word == "keys") {
          // The size includes the word "keys" itself, so 4 means three keys or more.
          if (w.size() >= 4) ++seen["a burst"];
          for (std::size_t i = 1; i < w.size(); ++i) {
            if (w[i] == "a" || w[i] == "space" || w[i] == "5") ++seen["a key that ends the saver"];
            if (w[i] == "Shift_L" || w[i] == "Left" || w[i] == "F1") ++seen["a key that does not"];
            // The prefix has 11 characters, so 12 means a chord with a single character after it:
            // "ctrl+shift+r" is counted under its own name, "ctrl+shift+F1" is not.
            if (w[i].rfind("ctrl+shift+", 0) == 0 && w[i].size() == 12) ++seen[w[i]];
          }
        } else if (word == "click" || word == "dblclick") {
          if (w[1] == "about") {
            const int x = std::stoi(w[2]), y = std::stoi(w[3]);
            // Upper bounds are outside: OK covers 41 by 25 points, so (234, 205) counts and (235,
            // 205) does not. The emblem below covers 32 by 32.
            if (x >= 194 && x < 235 && y >= 181 && y < 206) ++seen[word + " on OK"];
            if (x >= 278 && x < 310 && y >= 12 && y < 44) ++seen[word + " on the emblem"];
          } else {
            ++seen[word + " on the " + w[1]];
          }
        } else if (word == "wait" && small && std::stoi(w[1]) >= 9000) {
          // Shorter waits, and those on larger screens, fall through to the last branch and are
          // counted as plain "wait", which is not on the wanted list.
          ++seen["a wait across the page pause"];
        } else if (word == "wait-end") {
          ++seen["a wait for the countdown's end"];
        } else if (word == "signal" || word == "start") {
          // The argument becomes part of the name, so "start", "start /c" and "signal TERM" are
          // counted apart.
          ++seen[word + (w.size() > 1 ? " " + w[1] : "")];
        } else {
          ++seen[word];
        }
      }
    }
    std::vector<std::string> wanted = {"a key that ends the saver", "a key that does not", "a burst",
                                       "ctrl+shift+r", "ctrl+shift+q", "ctrl+shift+s", "ctrl+shift+w",
                                       "moves", "move", "click on OK", "dblclick on the emblem", "click on the box",
                                       "click on the screen", "a wait across the page pause",
                                       "a wait for the countdown's end", "pause", "signal TERM", "signal INT",
                                       "signal HUP", "signal KILL", "start", "start /c", "start /s", "randr", "close",
                                       "move-window", "resize-window"};
    // Each host is asked only for its own faults, as the other's would stay at 0 and fail.
    for (const char* fault : host == HostKind::kX11 ? std::vector<const char*>{"unmap", "destroy"}
                                                    : std::vector<const char*>{"hide"})
      wanted.push_back(fault);
    // Looking up a name that was never counted gives 0, so an unreached kind fails too. The count
    // is of occurrences, not plans: one plan can add several.
    for (const auto& what : wanted) EXPECT_GE(seen[what], 5) << what << " (host " << static_cast<int>(host) << ")";
    // Allows at most 10 repeats among the 1000 plans.
    EXPECT_GE(plans.size(), 990u);
  }
}

}  // namespace
}  // namespace doodlix::fuzz
