// Mutating real records and judging how their replays end.
#include "tests/fuzz/record_mutants.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/doodlix-sim/doodlix_sim.h"
#include "ui/hosts/sim/replay_run.h"
#include "ui/run/host_record.h"

namespace doodlix::fuzz {

namespace {

// Numbers a hostile or damaged record holds: the ends of the integer types, one past each bound
// the reader keeps, and ordinary ones. (A screen of the full 16384 x 16384 is legal and costs a
// gigabyte a window, which no fuzzing run needs to pay for again and again.)
const char* const kNumbers[] = {
    "9223372036854775807", "-9223372036854775808", "9223372036854775808", "99999999999999999999",
    "+9223372036854775807", "-1", "0", "+0", "1", "+1", "-0", "16385", "-16385", "32768", "32769", "-32769",
    "65535", "65536", "1114111", "1114112", "2147483647", "-2147483648", "2147483648", "4294967296",
    "4294967297", "1099511627776", "1099511627777", "-1099511627777", "2199023255552", "2048", "100", "+99",
    "-100", "3", "4",
};

// Each piece keeps its own newline, so joining the pieces gives back the exact bytes: "a\nb"
// becomes "a\n" and "b". Empty text gives no pieces at all, which MutateRecord has to allow for.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    // For a last line without a newline, find returns npos and min turns that into the text's
    // size. The line is then taken without the extra byte, and end + 1 passes the size and ends
    // the loop.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at + (end < text.size() ? 1 : 0)));
    at = end + 1;
  }
  return lines;
}

// Adds no separators. An unterminated last line that was moved or copied forward therefore runs
// into its neighbour: "b" before "a\n" gives "ba\n".
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line;
  return out;
}

// The places of the numbers in a line: [start, end) of each run of digits with its sign.
std::vector<std::pair<std::size_t, std::size_t>> NumbersIn(const std::string& line) {
  std::vector<std::pair<std::size_t, std::size_t>> at;
  // The loop header has no increment because both paths advance i themselves: by one on a
  // non-digit, or past the whole run of digits.
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] < '0' || line[i] > '9') {
      ++i;
      continue;
    }
    std::size_t start = i;
    // One sign directly before the digits belongs to the number, so "5-3" gives "5" and "-3". A
    // sign is not a digit, so the ranges never overlap.
    if (start > 0 && (line[start - 1] == '-' || line[start - 1] == '+')) --start;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    at.emplace_back(start, i);
  }
  return at;
}

std::string RandomLine(Rng& rng) {
  const std::string n = rng.Pick(kNumbers);
  const std::string m = rng.Pick(kNumbers);
  switch (rng.Int(0, 11)) {
    case 0: return "now " + n + "\n";
    case 1: return "wait " + n + "\n";
    case 2: return "again " + std::to_string(rng.Int(1, 40)) + " " + n + "\n";
    case 3: return "again " + n + " " + m + "\n";
    case 4: return "screen " + n + " " + m + "\n";
    case 5: return "primary " + n + " " + m + " " + std::string(rng.Pick(kNumbers)) + " 480\n";
    case 6: return "input move window=1 x=" + n + " y=" + m + " shift=0\n";
    case 7: return "input key code=" + n + " shift=" + m + " char=-1 window=1\n";
    case 8: return "cursor hide " + n + "\n";
    case 9: return "box " + n + "\n";
    // The doubled backslashes put the characters \x00\q into the line as text, not a zero byte.
    case 10: return "sound yes " + n + " TADA.WAV\\x00\\q\n";
    default: return std::string("open ") + n + " yes\n";
  }
}

}  // namespace

// Appends to `what` rather than replacing it, so several mutations in a row leave their full list
// there in order.
std::string MutateRecord(const std::string& record, Rng& rng, std::string& what) {
  std::vector<std::string> lines = SplitLines(record);
  // Keeps the index draw below valid: with no lines it would be Between(0, -1), whose span wraps
  // to 0 and returns an arbitrary 64-bit value.
  if (lines.empty()) lines.push_back("\n");
  const auto any = [&] { return static_cast<std::size_t>(rng.Between(0, static_cast<std::int64_t>(lines.size()) - 1)); };
  // Drawn before the kind of mutation is known, even for kinds that do not use it. Adding,
  // removing or reordering draws changes what an existing seed produces.
  const std::size_t i = any();
  const std::string at = " at line " + std::to_string(i + 1);
  // The weights add up to 19, so changing a number (index 4, weight 6) comes up in 6 of 19 draws.
  // The last index, 8, lands in the default case.
  switch (rng.Weighted({2, 2, 2, 1, 6, 1, 2, 2, 1})) {
    case 0: {
      // Both ends are possible: 0 leaves an empty record, and the full size leaves it unchanged.
      const std::size_t cut = static_cast<std::size_t>(rng.Between(0, static_cast<std::int64_t>(record.size())));
      what += "cut at byte " + std::to_string(cut) + "; ";
      return record.substr(0, cut);
    }
    case 1:
      what += "line dropped" + at + "; ";
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    case 2: {
      const std::size_t to = any();
      what += "line" + at + " copied before line " + std::to_string(to + 1) + "; ";
      // The copied element lives in the vector being grown; std::vector::insert must handle that
      // for a single value passed by reference.
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(to), lines[i]);
      break;
    }
    case 3: {
      const std::size_t j = any();
      what += "lines " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + " swapped; ";
      std::swap(lines[i], lines[j]);
      break;
    }
    case 4: {
      // A number of a line that has one, changed.
      for (int tries = 0; tries < 20; ++tries) {
        // Draws a fresh line on each try instead of using i, since the line may hold no digits.
        // After 20 misses the record goes back unchanged.
        const std::size_t k = any();
        const auto numbers = NumbersIn(lines[k]);
        if (numbers.empty()) continue;
        const auto [start, end] = numbers[static_cast<std::size_t>(rng.Between(0, static_cast<std::int64_t>(numbers.size()) - 1))];
        const std::string n = rng.Percent(80) ? std::string(rng.Pick(kNumbers)) : std::to_string(rng.Between(-5000, 5000));
        what += "number '" + lines[k].substr(start, end - start) + "' made '" + n + "' at line " + std::to_string(k + 1) + "; ";
        // The old sign goes with the digits: in "wait 100\n" the range is [5, 8), and "-1" makes
        // it "wait -1\n". The report above has to be built first, while the old number is still
        // there.
        lines[k] = lines[k].substr(0, start) + n + lines[k].substr(end);
        return Join(lines);
      }
      what += "no number found; ";
      break;
    }
    case 5:
      what += "bytes put into line" + std::to_string(i + 1) + "; ";
      // The explicit length 4 is needed because the bytes start with a zero, which would otherwise
      // end the string at once. The position is capped at the line's size, so in a bare "\n" the
      // bytes land after the newline.
      lines[i].insert(std::min<std::size_t>(lines[i].size(), 2), std::string("\0\r\x7f\xff", 4));
      break;
    case 6: {
      const std::string line = RandomLine(rng);
      what += "line '" + line.substr(0, line.size() - 1) + "' put before line " + std::to_string(i + 1) + "; ";
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), line);
      break;
    }
    case 7: {
      // A stretch repeated for ever: the last lines again, with a huge count.
      const std::string line = "again " + std::to_string(rng.Int(1, 30)) + " " + std::string(rng.Pick(kNumbers)) + "\n";
      what += "line '" + line.substr(0, line.size() - 1) + "' put before line " + std::to_string(i + 1) + "; ";
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), line);
      break;
    }
    default:
      what += "a word of line " + std::to_string(i + 1) + " made long; ";
      // Keeps the first word and its blank and replaces the rest. Without a blank, npos + 1 wraps
      // to 0 and the whole line is replaced.
      lines[i] = lines[i].substr(0, lines[i].find(' ') + 1) + std::string(5000, 'x') + "\n";
      break;
  }
  return Join(lines);
}

// `end` starts as kOther and keeps that value only when the last handler below catches the error.
// Handlers are tried in order, so the general one has to stay last.
MutantReplay ReplayMutant(const std::string& text) {
  MutantReplay out;
  const auto t0 = std::chrono::steady_clock::now();
  try {
    ui::sim::ReplayRun run(doodlix::sim::Program(), text);
    // Must come before Run. It limits the program's simulated time, while kMutantBudgetMs limits
    // real time and is compared once the replay has returned.
    run.host().StopAt(kMutantProgramMs);
    const ui::sim::ReplayOutcome outcome = run.Run();
    out.end = outcome.cut ? MutantReplay::End::kCut : MutantReplay::End::kReplayed;
  } catch (const ui::RecordError& e) {
    out.end = MutantReplay::End::kMalformed;
    out.message = e.what();
    const std::string prefix = "record line " + std::to_string(e.line()) + ": ";
    // One more than the newlines, so an unterminated last line counts, as does the empty position
    // after a final newline: "a\n" allows line numbers 1 and 2.
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (out.message.rfind(prefix, 0) != 0 || e.line() < 1 || e.line() > lines)
      out.problem = "a malformed line not named by its number";
  } catch (const ui::sim::ReplayDivergence& e) {
    out.end = MutantReplay::End::kDiverged;
    out.message = e.what();
  } catch (const std::exception& e) {
    out.message = e.what();
    out.problem = "the replay ended on an error that is neither a malformed line nor a divergence";
  }
  out.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the test.
  // Line breaks and tabs do fail; an empty message passes.
  const bool printable = std::all_of(out.message.begin(), out.message.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
  });
  // This check and the next run only while no problem is set, so the first one found is the one
  // reported.
  if (out.problem.empty() && (!printable || out.message.size() > 400))
    out.problem = "its message is not one short line of printable text";
  if (out.problem.empty() && out.wall_ms > kMutantBudgetMs)
    out.problem = "the replay took " + std::to_string(static_cast<long>(out.wall_ms)) + " ms";
  return out;
}

RecordSeedResult RunRecordSeed(std::uint64_t seed, const std::vector<std::string>& records, int count) {
  RecordSeedResult result;
  result.seed = seed;
  // An empty list would give the pick below the range Between(0, -1), and so an index outside the
  // list.
  if (records.empty()) {
    result.problem = "no records to mutate";
    return result;
  }
  Rng rng(seed);
  for (int n = 0; n < count; ++n) {
    std::string what;
    std::string text = records[static_cast<std::size_t>(rng.Between(0, static_cast<std::int64_t>(records.size()) - 1))];
    const int times = rng.Int(1, 3);
    // Each round works on the result of the one before, so a later change can hit a line an
    // earlier one put in.
    for (int k = 0; k < times; ++k) text = MutateRecord(text, rng, what);
    const MutantReplay replay = ReplayMutant(text);
    ++result.mutants;
    result.slowest_ms = std::max(result.slowest_ms, replay.wall_ms);
    switch (replay.end) {
      case MutantReplay::End::kMalformed: ++result.malformed; break;
      case MutantReplay::End::kDiverged: ++result.diverged; break;
      case MutantReplay::End::kReplayed:
      case MutantReplay::End::kCut: ++result.replayed; break;
      // Has no counter of its own. ReplayMutant sets a problem whenever it leaves kOther, so the
      // loop stops just below, and the three counters then add up to one less than `mutants`.
      case MutantReplay::End::kOther: break;
    }
    if (!replay.problem.empty()) {
      // The message itself may be what is wrong, too long or unprintable, so it is shortened and
      // escaped before it goes into the report. The failing text is kept as it is.
      const std::string message = ui::EscapeRecordText(replay.message.substr(0, 300));
      result.problem = "mutant " + std::to_string(n + 1) + " (" + what + "): " + replay.problem + ": " + message;
      result.failing = text;
      break;
    }
  }
  return result;
}

std::vector<std::string> ReadRecords(const std::string& dir) {
  std::vector<std::filesystem::path> paths;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception, and RunRecordSeed then reports that it has no records.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".rec") paths.push_back(entry.path());
  // Directory order is unspecified, and a seed picks its records by index, so the order has to be
  // fixed for a seed to repeat its run.
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> records;
  for (const auto& path : paths) {
    // Binary mode keeps line endings and control bytes as stored. A file that cannot be opened
    // still adds an entry, an empty record.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    records.push_back(text.str());
  }
  return records;
}

}  // namespace doodlix::fuzz
