// libFuzzer target: arbitrary bytes as a record replayed in the simulation (doodlix-sim --replay).
// Reading must end in a record or a malformed line named by its number; a replay must end in its
// run, the record's end, a malformed line met on the way or a divergence, each with a short
// printable message, within a bounded time; never a crash, an out-of-bounds access, an overflow or
// a failed check of the loop. Seeds: tests/data/records (real hosts' records); see docs/fuzzing.md.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/record_mutants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const doodlix::fuzz::MutantReplay r =
      doodlix::fuzz::ReplayMutant(std::string(reinterpret_cast<const char*>(data), size));
  if (!r.problem.empty()) {
    std::fprintf(stderr, "record_fuzzer: %s: %s\n", r.problem.c_str(), r.message.c_str());
    std::abort();
  }
  return 0;
}
