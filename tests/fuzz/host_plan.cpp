#include "tests/fuzz/host_plan.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "tests/fuzz/rng.h"

namespace doodlix::fuzz {
namespace {

// Keys by what they do on the saver: a character ends it, the others do not (a user's Shift,
// arrows and function keys); both kinds mean something in the about window and the box.
constexpr const char* kCharacterKeys[] = {"a", "z", "5", "space", "Return", "period", "Escape", "y", "n", "o"};
constexpr const char* kOtherKeys[] = {"Shift_L", "Control_L", "Alt_L", "F1", "F5", "Left", "Up", "Home", "Next", "Tab"};
// The key commands, and their look-alikes with a modifier too few or too many.
constexpr const char* kChords[] = {"ctrl+shift+r", "ctrl+shift+q", "ctrl+shift+s", "ctrl+shift+w", "alt+o",
                                   "ctrl+r", "shift+q", "ctrl+alt+shift+s", "shift+Tab"};

struct Size {
  int w, h;
};
// The desktop's sizes: 320 x 240 fills a page in about 5 s, so a run gets across the pause
// between pages; 1024 x 768 is the X server's largest.
constexpr Size kScreens[] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}};

// The about window's OK button and emblem, in its client pixels.
struct Box {
  int x, y, w, h;
};
constexpr Box kOkButton{194, 181, 41, 25};
constexpr Box kEmblem{278, 12, 32, 32};

class PlanWriter {
 public:
  PlanWriter(std::uint64_t seed, HostKind host) : rng_(seed ^ 0x686F737466757A7AULL), host_(host) {}

  std::string Make(std::uint64_t seed) {
    out_ << "# doodlix-hostfuzz plan: seed " << seed << ", host " << HostName() << "\n";
    const Size screen = rng_.Pick(kScreens);
    Line("screen " + std::to_string(screen.w) + " " + std::to_string(screen.h));
    // The page knows the saver and, with ?c, the configure window.
    const bool page = host_ == HostKind::kWeb;
    switch (rng_.Weighted({76, 14, page ? 0 : 5, page ? 0 : 5})) {
      // DOODLIX.SCR asks for its saver with /s (without it Windows means the settings).
      case 0: Line(host_ == HostKind::kWine ? "start /s" : "start"); break;
      case 1: Line("start /c"); break;
      case 2: Line("start /s"); break;
      default: Line("start /C"); break;
    }
    // A story now and then: across the pause between pages (on the small screen), or the
    // about window left to count down to its end.
    switch (rng_.Weighted({85, 10, 5})) {
      case 1:
        Wait(screen.w == 320 ? rng_.Int(9000, 12500) : rng_.Int(4000, 8000));
        break;
      case 2:
        Line("keys a");
        WaitEnd(62000);
        break;
      default: break;
    }
    const int steps = rng_.Int(3, 25);
    for (int i = 0; i < steps && actions_ < kMaxPlanActions - 1; ++i) Step();
    // The run's end: a stop signal at a random moment, or, when the plan is over and the
    // program still runs, the TERM a session sends.
    // Wine turns SIGINT and SIGHUP into a console's Ctrl+C and close, which a windowed program
    // never gets.
    static constexpr const char* kEnds[] = {"TERM", "INT", "HUP", "KILL"};
    static constexpr const char* kWineEnds[] = {"TERM", "KILL"};
    const char* end = "TERM";
    if (rng_.Percent(15)) end = host_ == HostKind::kWine ? rng_.Pick(kWineEnds) : rng_.Pick(kEnds);
    Line(std::string("signal ") + end);
    return out_.str();
  }

 private:
  const char* HostName() const {
    switch (host_) {
      case HostKind::kX11: return "x11";
      case HostKind::kWayland: return "wayland";
      case HostKind::kWine: return "wine";
      case HostKind::kWeb: return "web";
    }
    return "?";
  }

  void Line(const std::string& line) {
    out_ << line << "\n";
    ++actions_;
  }
  void Wait(int ms) {
    ms = std::min(ms, kMaxPlanWaitMs - waited_);
    waited_ += ms;
    Line("wait " + std::to_string(ms));
  }
  void WaitEnd(int ms) {
    ms = std::min(ms, kMaxPlanWaitMs - waited_);
    waited_ += ms;
    Line("wait-end " + std::to_string(ms));
  }

  std::string Key() {
    switch (rng_.Weighted({45, 40, 15})) {
      case 0: return rng_.Pick(kCharacterKeys);
      case 1: return rng_.Pick(kOtherKeys);
      default: return rng_.Pick(kChords);
    }
  }
  std::string PerMille() { return std::to_string(rng_.Int(0, 999)) + " " + std::to_string(rng_.Int(0, 999)); }
  void Click() {
    const char* verb = rng_.Percent(20) ? "dblclick" : "click";
    switch (rng_.Weighted({45, 20, 15, 10, 10})) {
      case 0: Line(std::string(verb) + " about " + InBox(kOkButton)); break;
      case 1: Line(std::string(verb) + " about " + InBox(kEmblem)); break;
      case 2: Line(std::string(verb) + " about " + std::to_string(rng_.Int(0, 342)) + " " + std::to_string(rng_.Int(0, 370))); break;
      case 3: Line(std::string(verb) + " box " + PerMille()); break;
      default: Line(std::string(verb) + " screen " + PerMille()); break;
    }
  }
  // A point inside the box, or (a third of the time) on its edge or one pixel outside it.
  std::string InBox(const Box& b) {
    int x = rng_.Int(b.x, b.x + b.w - 1), y = rng_.Int(b.y, b.y + b.h - 1);
    if (rng_.Percent(33)) {
      const int xs[] = {b.x - 1, b.x, b.x + b.w - 1, b.x + b.w};
      const int ys[] = {b.y - 1, b.y, b.y + b.h - 1, b.y + b.h};
      if (rng_.Percent(50)) x = rng_.Pick(xs); else y = rng_.Pick(ys);
    }
    return std::to_string(x) + " " + std::to_string(y);
  }

  void WindowFault() {
    std::vector<std::string> faults = {"close", "move-window " + PerMille(),
                                       "resize-window " + std::to_string(rng_.Int(1, 900)) + " " +
                                           std::to_string(rng_.Int(1, 700))};
    if (host_ == HostKind::kX11) {
      faults.push_back("unmap");
      faults.push_back("destroy");
    }
    if (host_ == HostKind::kWayland) faults.push_back("hide");
    Line(faults[static_cast<std::size_t>(rng_.Between(0, static_cast<std::int64_t>(faults.size()) - 1))]);
  }

  void Step() {
    const bool window_faults = host_ == HostKind::kX11 || host_ == HostKind::kWayland;
    // A page cannot be stopped and continued as a process can.
    const bool pauses = host_ != HostKind::kWeb;
    switch (rng_.Weighted({12, 10, 7, 8, 10, 5, 12, 18, pauses ? 2 : 0, 3, window_faults ? 4 : 0})) {
      case 0: Line(std::string("keys ") + rng_.Pick(kCharacterKeys)); break;
      case 1: Line(std::string("keys ") + rng_.Pick(kOtherKeys)); break;
      case 2: {  // a fast typist's burst: no pause between the keys
        std::string line = "keys";
        for (int n = rng_.Int(3, 12); n > 0; --n) line += " " + Key();
        Line(line);
        break;
      }
      case 3: Line(std::string("keys ") + rng_.Pick(kChords)); break;
      case 4: Line("moves " + std::to_string(rng_.Weighted({1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 1, 1}) + 1)); break;
      case 5: Line("move " + PerMille()); break;
      case 6: Click(); break;
      case 7: {
        // Waits around a stamp's tick, a second, or longer; the steps wait 20 s at most in all.
        int ms = 0;
        switch (rng_.Weighted({4, 4, 2})) {
          case 0: ms = rng_.Int(0, 150); break;
          case 1: ms = rng_.Int(90, 1100); break;
          default: ms = rng_.Int(1000, 3000); break;
        }
        Wait(std::min(ms, std::max(0, 20000 - waited_)));
        break;
      }
      case 8: {  // stopped and continued: the clock jumps under it
        const int ms = std::min(rng_.Int(50, 1500), kMaxPlanWaitMs - waited_);
        waited_ += ms;
        Line("pause " + std::to_string(ms));
        break;
      }
      case 9: {
        const Size s = rng_.Pick(kScreens);
        Line("randr " + std::to_string(s.w) + " " + std::to_string(s.h));
        break;
      }
      default: WindowFault(); break;
    }
  }

  Rng rng_;
  HostKind host_;
  std::ostringstream out_;
  int actions_ = 0;
  int waited_ = 0;
};

}  // namespace

std::optional<HostKind> ParseHostKind(std::string_view name) {
  if (name == "x11") return HostKind::kX11;
  if (name == "wayland") return HostKind::kWayland;
  if (name == "wine") return HostKind::kWine;
  if (name == "web") return HostKind::kWeb;
  return std::nullopt;
}

std::string MakeHostPlan(std::uint64_t seed, HostKind host) { return PlanWriter(seed, host).Make(seed); }

}  // namespace doodlix::fuzz
