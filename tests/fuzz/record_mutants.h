// The fuzzing of the record reader and the replay: real records (tests/data/records, recorded by
// the real hosts) mutated as a damaged or hostile file would be (cut anywhere, lines dropped,
// duplicated, swapped or changed, numbers made huge, negative or one past a bound, repeats made
// long), each replayed in the simulation, which must end in a clear error (a malformed line named
// by its number, or a divergence) or a replay, within a bounded time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/rng.h"

namespace doodlix::fuzz {

// One mutation of `record`, chosen by `rng`; `what` says which, for a failing seed's report.
std::string MutateRecord(const std::string& record, Rng& rng, std::string& what);

struct MutantReplay {
  enum class End { kReplayed, kCut, kMalformed, kDiverged, kOther };
  End end = End::kOther;
  std::string message;  // the error's text (empty for a replay)
  double wall_ms = 0;
  // Empty when the mutant ended as it must; otherwise what is wrong with how it ended.
  std::string problem;
};

// How long one replay may take: a replay costs time in proportion to its record and its run, of
// which a mutant's replay goes through its first hour (a stretch repeated a billion times is a
// long run, not a fault).
inline constexpr double kMutantBudgetMs = 5000;
inline constexpr std::int64_t kMutantProgramMs = 60 * 60 * 1000;

// Replays `text` and judges how it ended: a malformed line must be named "record line N: ..."
// with N a line of the text, every message must be one short line of printable text, and no
// other exception (a check of the loop that failed on a record the reader took) may end it.
MutantReplay ReplayMutant(const std::string& text);

struct RecordSeedResult {
  std::uint64_t seed = 0;
  int mutants = 0;
  int malformed = 0, diverged = 0, replayed = 0;
  double slowest_ms = 0;
  std::string problem;  // the first mutant that ended wrongly: what was done and how it ended
  std::string failing;  // that mutant's text
};

// The mutants of one seed: `count` of them, each of a record picked from `records` and mutated
// one to three times; stops at the first that ends wrongly.
RecordSeedResult RunRecordSeed(std::uint64_t seed, const std::vector<std::string>& records, int count);

// The records in the folder (its *.rec files), read whole.
std::vector<std::string> ReadRecords(const std::string& dir);

}  // namespace doodlix::fuzz
