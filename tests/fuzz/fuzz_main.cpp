// doodlix-fuzz: runs generated scenarios for a range of seeds on the simulation host and checks the
// program's invariants after every event; with --records, replays mutants of real records instead.
// See docs/fuzzing.md.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_run.h"
#include "tests/fuzz/record_mutants.h"

namespace {

// Reads the options in main and then takes one of two paths: RunRecordSeeds replays mutants of
// record files, or main's own loop runs one generated scenario per seed through RunSeed. Both
// paths walk the seeds upward from the first one, carry on after a failure, keep the text of the
// first failing seed only, and finish with a summary of the totals. The exit code is 0 when no
// seed failed, 1 when at least one did, and 2 when the options are wrong or the record directory
// holds no records.
constexpr const char* kUsage =
    "usage: doodlix-fuzz [--seed N] [--seeds COUNT] [--events N] [--minutes M] [--write-failing FILE]\n"
    "                    [--corpus DIR] [--trace FILE] [--ignore RULE]... [--verbose]\n"
    "       doodlix-fuzz --records DIR [--seed N] [--seeds COUNT] [--mutants N] [--write-failing FILE]";

// Returns the exit code so that main can write `return Usage(...)`; 2 keeps a wrong command line
// apart from 1, which means that seeds failed.
int Usage(const std::string& problem) {
  std::cerr << "doodlix-fuzz: " << problem << "\n" << kUsage << "\n";
  return 2;
}

// Accepts plain decimal digits only, since from_chars skips no spaces and takes no sign for an
// unsigned type. The end check refuses trailing text: "12x" stops at the x and gives false, though
// `out` is already 12 by then, so use `out` only after true. A number too big for 64 bits also
// gives false.
bool ParseNumber(std::string_view s, std::uint64_t& out) {
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// Replaces what the file held; binary mode keeps "\n" as one byte on every platform. If the file
// cannot be opened, the stream is already in a failed state and the write does nothing, so the one
// test at the end covers that too.
bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// The record step: for each seed, mutants of the records in `dir` replayed; a failing seed is
// listed with the command that reproduces it, its first mutant written to `failing_path`.
int RunRecordSeeds(const std::string& dir, std::uint64_t first_seed, std::uint64_t count, int mutants,
                   const std::string& failing_path) {
  const std::vector<std::string> records = doodlix::fuzz::ReadRecords(dir);
  if (records.empty()) {
    std::cerr << "doodlix-fuzz: no records (*.rec) in " << dir << "\n";
    return 2;
  }
  std::cout << "doodlix-fuzz: first seed " << first_seed << ", " << count << " seed(s) of " << mutants
            << " mutants of the " << records.size() << " records in " << dir << std::endl;
  std::uint64_t failed = 0;
  long long total = 0, malformed = 0, diverged = 0, replayed = 0;
  double slowest = 0;
  bool written = false;
  const auto started = std::chrono::steady_clock::now();
  for (std::uint64_t k = 0; k < count; ++k) {
    // Seeds are consecutive: first seed 5 with a count of 3 runs 5, 6 and 7, and the summary
    // prints "5..7".
    const std::uint64_t seed = first_seed + k;
    const doodlix::fuzz::RecordSeedResult r = doodlix::fuzz::RunRecordSeed(seed, records, mutants);
    // Added up before the check for a problem, so the mutants of failing seeds are in the totals
    // too.
    total += r.mutants;
    malformed += r.malformed;
    diverged += r.diverged;
    replayed += r.replayed;
    slowest = std::max(slowest, r.slowest_ms);
    if (r.problem.empty()) continue;
    ++failed;
    std::cout << "seed " << seed << ": FAILED: " << r.problem << "\n"
              << "reproduce with: doodlix-fuzz --records " << dir << " --seed " << seed << " --mutants " << mutants
              << std::endl;
    // The flag is set before the write is tried, so a path that cannot be written is reported once
    // and not again for each later failing seed.
    if (!failing_path.empty() && !written) {
      written = true;
      if (!WriteFile(failing_path, r.failing)) std::cerr << "doodlix-fuzz: cannot write " << failing_path << "\n";
    }
  }
  const double total_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "seeds " << first_seed << ".." << first_seed + count - 1 << ": " << count - failed << " passed, "
            << failed << " failed; " << total << " mutants: " << malformed << " malformed, " << diverged
            << " diverged, " << replayed << " replayed; wall " << total_s << " s, slowest replay " << slowest << " ms"
            << std::endl;
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t first_seed = 1;
  std::uint64_t count = 1;
  bool count_given = false;
  doodlix::fuzz::Limits limits;
  std::string failing_path;
  std::string corpus_dir;
  std::string trace_path;
  std::string records_dir;
  int mutants = 20;
  bool verbose = false;

  // Options without a value are handled first; every other option takes the next argument, which
  // ++i steps over. Options with a text value must be tested before the ParseNumber branch,
  // because all branches after it rely on `n` holding a parsed number.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << "\n";
      return 0;
    }
    if (arg == "--verbose") {
      verbose = true;
      continue;
    }
    if (i + 1 >= argc) return Usage(std::string(arg) + " needs a value");
    const std::string_view value = argv[++i];
    std::uint64_t n = 0;
    if (arg == "--write-failing") {
      failing_path = value;
    } else if (arg == "--trace") {
      trace_path = value;
    } else if (arg == "--records") {
      records_dir = value;
    } else if (arg == "--corpus") {
      corpus_dir = value;
    } else if (arg == "--ignore") {
      limits.ignore.insert(std::string(value));
    } else if (!ParseNumber(value, n)) {
      return Usage("bad number '" + std::string(value) + "' for " + std::string(arg));
    } else if (arg == "--seed") {
      first_seed = n;
    } else if (arg == "--seeds") {
      // With no seeds nothing would run, and the exit code would still report success.
      if (n == 0) return Usage("--seeds must be at least 1");
      count = n;
      count_given = true;
    } else if (arg == "--events") {
      // The range is checked on the 64-bit value, before the cast, so the int cannot overflow.
      if (n == 0 || n > 1000000) return Usage("--events must be 1 to 1000000");
      limits.max_events = static_cast<int>(n);
    } else if (arg == "--mutants") {
      if (n == 0 || n > 100000) return Usage("--mutants must be 1 to 100000");
      mutants = static_cast<int>(n);
    } else if (arg == "--minutes") {
      if (n == 0 || n > 10000) return Usage("--minutes must be 1 to 10000");
      // Widened before multiplying, so the product is worked out in 64 bits; 5 minutes become
      // 300000 ms.
      limits.max_time_ms = static_cast<std::int64_t>(n) * 60 * 1000;
    } else {
      return Usage("unknown option " + std::string(arg));
    }
  }
  if (!count_given) count = 1;
  // Record mode ends here, so the limits, --ignore, --corpus, --trace and --verbose have no effect
  // on it.
  if (!records_dir.empty()) return RunRecordSeeds(records_dir, first_seed, count, mutants, failing_path);
  // Opening a file for writing does not create its directory, so it has to exist before the first
  // seed is saved.
  if (!corpus_dir.empty()) std::filesystem::create_directories(corpus_dir);

  std::cout << "doodlix-fuzz: first seed " << first_seed << ", " << count << " seed(s), up to " << limits.max_events
            << " events and " << limits.max_time_ms / 60000 << " min of program time each" << std::endl;

  std::vector<double> wall_ms;
  // The count has no upper limit on the command line, so the reservation is capped; a longer run
  // just lets the vector grow.
  wall_ms.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, 1000000)));
  // Keyed by text in sorted maps, so the summary lists the names in the same order from run to
  // run.
  std::map<std::string, int> causes, rules, reached;
  long long events = 0;
  std::int64_t program_ms = 0;
  std::uint64_t failed = 0;
  bool written = false;
  const auto started = std::chrono::steady_clock::now();

  for (std::uint64_t k = 0; k < count; ++k) {
    const std::uint64_t seed = first_seed + k;
    const auto t0 = std::chrono::steady_clock::now();
    std::string trace;
    // A null pointer tells RunSeed not to build the trace text at all.
    const doodlix::fuzz::RunResult r = doodlix::fuzz::RunSeed(seed, limits, trace_path.empty() ? nullptr : &trace);
    // The trace of the first seed only: one run's trace is what a reader can follow.
    if (!trace_path.empty() && k == 0 && !WriteFile(trace_path, trace))
      std::cerr << "doodlix-fuzz: cannot write " << trace_path << "\n";
    wall_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    events += r.events;
    program_ms += r.program_ms;
    for (const auto& [what, n] : r.reached) reached[what] += n;
    // Each run adds one to exactly one cause, so these counts sum to the number of seeds. The
    // order of the tests matters: a run that broke a rule and also ended counts as stopped by a
    // failure, and an empty end cause is looked at only for a run that did end.
    ++causes[!r.ok()              ? "(stopped by a failure)"
             : !r.ended           ? "(still running at the limit)"
             : r.end_cause.empty() ? "(no allowed way)"
                                   : r.end_cause];
    // Placed above the r.ok() check so that passing seeds are saved as well; seed 7 goes to
    // seed-7.txt, replacing that file from an earlier run.
    if (!corpus_dir.empty())
      WriteFile(std::filesystem::path(corpus_dir) / ("seed-" + std::to_string(seed) + ".txt"), r.scenario);
    if (verbose)
      std::cout << "seed " << seed << ": " << (r.ok() ? "ok" : "FAILED") << ", " << r.events << " events, "
                << r.program_ms << " ms program time, " << (r.ended ? "ended: " + r.end_cause : "still running")
                << std::endl;
    if (r.ok()) continue;

    ++failed;
    // Counts a failed seed once, under its first violation, however many rules it broke. The error
    // is tested first because a run stopped by an error may have no violations, and front() needs
    // at least one.
    ++rules[r.error.empty() ? r.violations.front().rule : "(run stopped by an error)"];
    // Every failing seed is listed; the details of the first few are enough to see the pattern.
    if (failed <= 20) {
      std::cout << "seed " << seed << ": FAILED: " << r.Problem() << "\n"
                << "reproduce with: doodlix-fuzz --seed " << seed << std::endl;
    } else {
      std::cout << "seed " << seed << ": FAILED (" << (r.error.empty() ? r.violations.front().rule : "error") << ")"
                << std::endl;
    }
    // As in the record step, only the first failing seed is written and the write is tried once.
    if (!failing_path.empty() && !written) {
      written = true;
      if (WriteFile(failing_path, r.FailingScenarioFile())) {
        std::cout << "wrote the failing scenario of seed " << seed << " to " << failing_path << std::endl;
      } else {
        std::cerr << "doodlix-fuzz: cannot write " << failing_path << "\n";
      }
    }
  }

  const double total_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::vector<double> sorted = wall_ms;
  std::sort(sorted.begin(), sorted.end());
  // Picks an actual measurement, without interpolating, by cutting q * (n - 1) down to a whole
  // index. With 10 seeds the median is index 4 (from 4.5) and the 90th percentile index 8 (from
  // 8.1); with one seed both are index 0.
  const auto at = [&sorted](double q) {
    return sorted.empty() ? 0.0 : sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
  };
  // Program time is cut to whole seconds, so 2500 ms prints as 2.
  std::cout << "seeds " << first_seed << ".." << first_seed + count - 1 << ": " << count - failed << " passed, "
            << failed << " failed; " << events << " events, " << program_ms / 1000 << " s of program time; wall "
            << total_s << " s, per seed median " << at(0.5) << " ms, 90th percentile " << at(0.9) << " ms, max "
            << (sorted.empty() ? 0.0 : sorted.back()) << " ms" << std::endl;
  std::cout << "how the runs ended:";
  for (const auto& [cause, n] : causes) std::cout << " " << cause << " " << n << ";";
  std::cout << std::endl;
  std::cout << "rule causes reached:";
  for (const auto& [what, n] : reached) std::cout << " " << what << " " << n << ";";
  std::cout << std::endl;
  if (!rules.empty()) {
    std::cout << "rules broken:";
    for (const auto& [rule, n] : rules) std::cout << " " << rule << " (" << n << " seeds);";
    std::cout << std::endl;
  }
  return failed == 0 ? 0 : 1;
}
