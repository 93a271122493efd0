// doodlix-sim: runs the program on the simulation host through a scenario file (and records the
// run, as a real host's is recorded), or replays a recorded run, and writes the trace as JSON
// Lines. See docs/doodlix-sim.md.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/doodlix-sim/doodlix_sim.h"
#include "ui/hosts/sim/replay_run.h"
#include "ui/hosts/sim/scenario.h"
#include "ui/hosts/sim/sim_session.h"
#include "ui/layer/trace.h"
#include "ui/run/host_record.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitRunFailed = 1;  // and a replay's divergence
constexpr int kExitBadInput = 2;   // and a malformed record, wherever the replay meets its fault

constexpr const char* kUsage =
    "usage: doodlix-sim SCENARIO [--trace FILE] [--png-dir DIR] [--record FILE]\n"
    "       doodlix-sim --replay RECORD [--trace FILE] [--png-dir DIR] [--png NAME@MS]...";

// Returns the exit status, so that main can leave with a single return statement. The text goes to
// stderr because stdout may be carrying the trace.
int Usage(const std::string& problem) {
  std::cerr << "doodlix-sim: " << problem << "\n" << kUsage << "\n";
  return kExitBadInput;
}

// The whole file, or nullopt after saying why it cannot be read.
std::optional<std::string> ReadWhole(const std::string& path) {
  // With an error_code the test does not throw: a missing path merely gives false, and the open
  // below reports it. Directories are caught here because on Linux a file stream can open one and
  // fail only when reading.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    std::cerr << "doodlix-sim: cannot read " << path << ": it is a directory\n";
    return std::nullopt;
  }
  // Cleared so that an old value is not blamed for this open. A stream need not set errno, hence
  // the plain "cannot open" as a fallback.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    const int err = errno;
    std::cerr << "doodlix-sim: cannot read " << path << ": " << (err ? std::strerror(err) : "cannot open") << "\n";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    std::cerr << "doodlix-sim: cannot read " << path << ": read error\n";
    return std::nullopt;
  }
  // An empty file comes back as an empty string, not as nullopt: inserting no characters sets the
  // fail bit of text, which nothing here looks at.
  return text.str();
}

// "NAME@MS": a screenshot NAME.png at program time MS.
bool ParseShot(std::string_view arg, std::pair<std::string, std::int64_t>& shot) {
  // The last '@' splits, so a name may hold one itself: "a@b@250" is the name "a@b" at 250 ms. An
  // empty name or an empty time is refused.
  const std::size_t at = arg.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == arg.size()) return false;
  const std::string name(arg.substr(0, at));
  // Replay joins the name to the PNG directory and adds ".png", so it has to be a plain file name.
  if (name.find('/') != std::string::npos) return false;
  std::int64_t ms = 0;
  for (const char c : arg.substr(at + 1)) {
    // The bound is tested before the multiplication: ms is at most 10^12 here, so the next value
    // is at most 10^13 + 9 and cannot overflow 64 bits.
    if (c < '0' || c > '9' || ms > 1'000'000'000'000) return false;
    ms = ms * 10 + (c - '0');
  }
  shot = {name, ms};
  return true;
}

int Replay(const std::string& record_path, const std::vector<std::pair<std::string, std::int64_t>>& shots,
           const std::string& png_dir, std::ostream& out) {
  const std::optional<std::string> text = ReadWhole(record_path);
  if (!text) return kExitBadInput;
  std::optional<ui::sim::ReplayRun> run;
  try {
    run.emplace(doodlix::sim::Program(), *text);
  } catch (const ui::RecordError& e) {
    std::cerr << "doodlix-sim: " << record_path << ": " << e.what() << "\n";
    return kExitBadInput;
  }
  if (!shots.empty()) std::filesystem::create_directories(png_dir.empty() ? "." : png_dir);
  for (const auto& [name, ms] : shots)
    run->host().ShotAt(ms, (std::filesystem::path(png_dir.empty() ? "." : png_dir) / (name + ".png")).string());
  run->OnTrace([&out](const ui::TraceRecord& r) { out << ui::ToJsonLine(r) << '\n'; });
  try {
    const ui::sim::ReplayOutcome outcome = run->Run();
    if (outcome.cut && !outcome.stop_reason.empty())
      std::cerr << "doodlix-sim: " << record_path << ": the record ends at " << outcome.last_ms
                << " ms while the program still runs: its writing failed there (" << outcome.stop_reason << ")\n";
    else if (outcome.cut)
      std::cerr << "doodlix-sim: " << record_path << ": the record ends at " << outcome.last_ms
                << " ms while the program still runs: the recorded run was stopped there\n";
  } catch (const ui::RecordError& e) {
    std::cerr << "doodlix-sim: " << record_path << ": " << e.what() << "\n";
    return kExitBadInput;
  } catch (const ui::sim::ReplayDivergence& e) {
    std::cerr << "doodlix-sim: " << record_path << ": " << e.what() << "\n";
    return kExitRunFailed;
  } catch (const std::exception& e) {
    // A failed check of the loop: a fault of the layer the record brought out.
    std::cerr << "doodlix-sim: " << record_path << ": at record line " << run->Line() << ": " << e.what() << "\n";
    return kExitRunFailed;
  }
  return kExitOk;
}

// Writes each text of the record at its place in the file, flushed at once, so that a run that
// fails still leaves its record up to the failure; null when the file cannot be written.
ui::RecordOutput RecordFile(const std::string& path) {
  auto file = std::make_shared<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*file) return nullptr;
  return [file](std::size_t at, const std::string& text) {
    // The text written is never shorter than what it replaces, so the file needs no cutting.
    file->seekp(static_cast<std::streamoff>(at));
    file->write(text.data(), static_cast<std::streamsize>(text.size()));
    file->flush();
  };
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenario_path;
  std::string trace_path;
  std::string png_dir = ".";
  std::string replay_path;
  std::string record_path;
  std::vector<std::pair<std::string, std::int64_t>> shots;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << "\n";
      return kExitOk;
    }
    if (arg == "--trace" || arg == "--png-dir" || arg == "--replay" || arg == "--png" || arg == "--record") {
      if (i + 1 >= argc) return Usage(std::string(arg) + " needs a value");
      const std::string value = argv[++i];
      if (arg == "--png") {
        std::pair<std::string, std::int64_t> shot;
        if (!ParseShot(value, shot)) return Usage("bad --png '" + value + "' (NAME@MS, NAME without '/')");
        shots.push_back(shot);
      } else {
        (arg == "--trace" ? trace_path : arg == "--png-dir" ? png_dir : arg == "--record" ? record_path : replay_path) =
            value;
      }
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') return Usage("unknown option " + std::string(arg));
    if (!scenario_path.empty()) return Usage("more than one scenario file");
    scenario_path = arg;
  }
  if (!replay_path.empty() && !scenario_path.empty()) return Usage("a scenario or --replay, not both");
  if (scenario_path.empty() && replay_path.empty()) return Usage("no scenario file");
  if (!shots.empty() && replay_path.empty()) return Usage("--png goes with --replay (a scenario has png lines)");
  if (!record_path.empty() && !replay_path.empty()) return Usage("--record goes with a scenario, not --replay");

  ui::sim::Scenario scenario;
  if (replay_path.empty()) {
    const std::optional<std::string> text = ReadWhole(scenario_path);
    if (!text) return kExitBadInput;
    try {
      scenario = ui::sim::ParseScenario(*text);
    } catch (const ui::sim::ScenarioError& e) {
      std::cerr << "doodlix-sim: " << e.what() << "\n";
      return kExitBadInput;
    }
  }

  std::ofstream trace_file;
  if (!trace_path.empty()) {
    trace_file.open(trace_path, std::ios::binary | std::ios::trunc);
    if (!trace_file) {
      std::cerr << "doodlix-sim: cannot write " << trace_path << "\n";
      return kExitBadInput;
    }
  }
  std::ostream& out = trace_path.empty() ? std::cout : trace_file;

  int status = kExitOk;
  if (!replay_path.empty()) {
    status = Replay(replay_path, shots, png_dir, out);
  } else {
    ui::sim::SimSession session(doodlix::sim::Program());
    if (!record_path.empty()) {
      ui::RecordOutput record = RecordFile(record_path);
      if (!record) {
        std::cerr << "doodlix-sim: cannot write " << record_path << "\n";
        return kExitBadInput;
      }
      session.RecordTo(std::move(record));
    }
    // Streamed as it happens, so a run that fails still leaves the trace up to the failure.
    session.OnTrace([&out](const ui::TraceRecord& r) { out << ui::ToJsonLine(r) << '\n'; });
    try {
      session.Run(scenario, png_dir);
    } catch (const ui::sim::ScenarioError& e) {
      std::cerr << "doodlix-sim: " << e.what() << "\n";
      status = kExitRunFailed;
    } catch (const std::exception& e) {
      std::cerr << "doodlix-sim: line " << session.CurrentLine() << ": " << e.what() << "\n";
      status = kExitRunFailed;
    }
  }
  out.flush();
  if (!out) {
    std::cerr << "doodlix-sim: writing the trace failed\n";
    return kExitRunFailed;
  }
  return status;
}
