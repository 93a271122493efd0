// libFuzzer target: arbitrary bytes as a doodlix-sim scenario file. Parsing must end in a scenario
// or a ScenarioError with a reason; a scenario that parses is run (within bounds) on the
// simulation host and must end in a run or a clear scenario error, never a crash, an out-of-bounds
// access or a failed check of the simulated machine. With DOODLIX_FUZZ_INVARIANTS=1 the program's
// invariants are checked as well (DOODLIX_FUZZ_IGNORE: rule names, separated by ';', to look past).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_run.h"
#include "ui/hosts/sim/scenario.h"

namespace {

using ui::sim::Command;

// Bounds that keep one input to a fraction of a second: steps, program time and screen memory.
constexpr std::size_t kMaxSteps = 300;
constexpr std::int64_t kMaxWaitMs = 120000;
constexpr std::int64_t kMaxTotalMs = 20 * 60 * 1000;
constexpr std::int64_t kMaxScreen = 2048;

bool g_check = false;
std::set<std::string> g_ignore;

// The scenario with its waits, lines and screen cut down; png lines (which write files) left out.
ui::sim::Scenario Bounded(const ui::sim::Scenario& in) {
  ui::sim::Scenario out;
  std::int64_t total = 0;
  std::int64_t w = 640, h = 480;
  for (ui::sim::Step step : in.steps) {
    if (out.steps.size() >= kMaxSteps) break;
    switch (step.command) {
      case Command::kPng:
        continue;
      case Command::kScreen:
        step.a = std::min(step.a, kMaxScreen);
        step.b = std::min(step.b, kMaxScreen);
        w = step.a;
        h = step.b;
        break;
      case Command::kWait:
        step.a = std::min({step.a, kMaxWaitMs, kMaxTotalMs - total});
        total += step.a;
        break;
      case Command::kMove:
      case Command::kClick:
      case Command::kDblClick:
        step.a = std::min(step.a, w - 1);
        step.b = std::min(step.b, h - 1);
        break;
      default:
        break;
    }
    out.steps.push_back(std::move(step));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* check = std::getenv("DOODLIX_FUZZ_INVARIANTS");
  g_check = check != nullptr && std::string_view(check) == "1";
  if (const char* ignore = std::getenv("DOODLIX_FUZZ_IGNORE")) {
    std::string_view rest = ignore;
    while (!rest.empty()) {
      const std::size_t semi = rest.find(';');
      if (semi != 0) g_ignore.insert(std::string(rest.substr(0, semi)));
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ui::sim::Scenario scenario;
  try {
    scenario = ui::sim::ParseScenario(text);
  } catch (const ui::sim::ScenarioError& e) {
    // A parse error always names its line and says why.
    if (e.reason().empty() || e.line() <= 0) {
      std::fprintf(stderr, "scenario_fuzzer: parse error without a line or reason: '%s'\n", e.what());
      std::abort();
    }
    return 0;
  }
  const doodlix::fuzz::RunResult r = doodlix::fuzz::RunScenario(Bounded(scenario), g_check, g_ignore);
  if (!r.error.empty() && r.error.rfind("scenario error:", 0) != 0) {
    std::fprintf(stderr, "scenario_fuzzer: the run failed: %s\n", r.error.c_str());
    std::abort();
  }
  if (g_check && !r.violations.empty()) {
    std::fprintf(stderr, "scenario_fuzzer: %s: %s\n", r.violations.front().rule.c_str(),
                 r.violations.front().detail.c_str());
    std::abort();
  }
  return 0;
}
