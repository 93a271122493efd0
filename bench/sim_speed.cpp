// doodlix-sim-speed: how fast the simulation runs the saver. One hour of program time at 640 x 480
// and at 3840 x 2160, several rounds each in one run; prints the median wall time of each size and
// the ratio of program time to it. The target is 20,000 x real time (one hour in 0.18 s).
//
// usage: doodlix-sim-speed [ROUNDS]   (default 7)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "apps/doodlix-sim/doodlix_sim.h"

namespace {

constexpr std::int64_t kHourMs = 3'600'000;

double RunOnceSeconds(ui::Size screen) {
  // As doodlix-sim runs a scenario: trace records pass by, none is kept, no screenshot is taken.
  ui::sim::SimSession session(doodlix::sim::Program());
  session.host().SetScreenSize(screen);
  const auto t0 = std::chrono::steady_clock::now();
  session.Start("");
  session.Wait(kHourMs);
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  for (const ui::Size screen : {ui::Size{640, 480}, ui::Size{3840, 2160}}) {
    std::vector<double> seconds;
    for (int i = 0; i < rounds; ++i) seconds.push_back(RunOnceSeconds(screen));
    const double median = Median(seconds);
    std::printf("%dx%d: one hour of saver in %.3f s (median of %d), %.0f x real time\n", screen.w, screen.h,
                median, rounds, kHourMs / 1000.0 / median);
  }
  return 0;
}
