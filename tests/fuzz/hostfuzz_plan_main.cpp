// doodlix-hostfuzz-plan: prints the plan of one seed for one kind of host (tests/fuzz/host_plan.h),
// which tools/doodlix-hostfuzz carries out on the real program. See docs/fuzzing.md.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string_view>

#include "tests/fuzz/host_plan.h"

namespace {

// Prints the reason and the usage to stderr and hands back exit status 2, so main can return it
// directly; stdout carries nothing but the plan.
int Usage(std::string_view problem) {
  std::cerr << "doodlix-hostfuzz-plan: " << problem << "\n"
            << "usage: doodlix-hostfuzz-plan --seed N --host x11|wayland|wine|web\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 0;
  bool have_seed = false;
  std::optional<doodlix::fuzz::HostKind> host;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Options come in pairs, and this test runs before the name is looked at: a last argument
    // standing alone is reported as lacking its value, even when its name is unknown.
    if (i + 1 >= argc) return Usage("missing value after " + std::string(arg));
    const std::string_view value = argv[++i];
    if (arg == "--seed") {
      const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
      // from_chars stops at the first character it cannot use and still reports success, so the
      // end pointer is compared too: "12x" reads 12 and is refused.
      if (value.empty() || ec != std::errc() || p != value.data() + value.size()) return Usage("bad seed");
      have_seed = true;
    } else if (arg == "--host") {
      host = doodlix::fuzz::ParseHostKind(value);
      if (!host) return Usage("unknown host " + std::string(value));
    } else {
      return Usage("unknown option " + std::string(arg));
    }
  }
  // have_seed stands apart from seed because 0 is a valid seed.
  if (!have_seed || !host) return Usage("--seed and --host are needed");
  std::cout << doodlix::fuzz::MakeHostPlan(seed, *host);
  return 0;
}
