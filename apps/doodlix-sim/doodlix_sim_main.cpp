// doodlix-sim: runs the program on the simulation host through a scenario file and writes the trace
// as JSON Lines. See docs/doodlix-sim.md.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "apps/doodlix-sim/doodlix_sim.h"
#include "ui/sim/scenario.h"
#include "ui/sim/sim_session.h"
#include "ui/trace.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitRunFailed = 1;
constexpr int kExitBadInput = 2;

constexpr const char* kUsage = "usage: doodlix-sim SCENARIO [--trace FILE] [--png-dir DIR]";

int Usage(const std::string& problem) {
  std::cerr << "doodlix-sim: " << problem << "\n" << kUsage << "\n";
  return kExitBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scenario_path;
  std::string trace_path;
  std::string png_dir = ".";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage << "\n";
      return kExitOk;
    }
    if (arg == "--trace" || arg == "--png-dir") {
      if (i + 1 >= argc) return Usage(std::string(arg) + " needs a value");
      (arg == "--trace" ? trace_path : png_dir) = argv[++i];
      continue;
    }
    if (arg.size() > 1 && arg[0] == '-') return Usage("unknown option " + std::string(arg));
    if (!scenario_path.empty()) return Usage("more than one scenario file");
    scenario_path = arg;
  }
  if (scenario_path.empty()) return Usage("no scenario file");

  std::error_code ec;
  if (std::filesystem::is_directory(scenario_path, ec)) {
    std::cerr << "doodlix-sim: cannot read " << scenario_path << ": it is a directory\n";
    return kExitBadInput;
  }
  errno = 0;
  std::ifstream in(scenario_path, std::ios::binary);
  if (!in.is_open()) {
    const int err = errno;
    std::cerr << "doodlix-sim: cannot read " << scenario_path << ": "
              << (err ? std::strerror(err) : "cannot open") << "\n";
    return kExitBadInput;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    std::cerr << "doodlix-sim: cannot read " << scenario_path << ": read error\n";
    return kExitBadInput;
  }

  ui::sim::Scenario scenario;
  try {
    scenario = ui::sim::ParseScenario(text.str());
  } catch (const ui::sim::ScenarioError& e) {
    std::cerr << "doodlix-sim: " << e.what() << "\n";
    return kExitBadInput;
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

  ui::sim::SimSession session(doodlix::sim::Program());
  // Streamed as it happens, so a run that fails still leaves the trace up to the failure.
  session.OnTrace([&out](const ui::TraceRecord& r) { out << ui::ToJsonLine(r) << '\n'; });
  int status = kExitOk;
  try {
    session.Run(scenario, png_dir);
  } catch (const ui::sim::ScenarioError& e) {
    std::cerr << "doodlix-sim: " << e.what() << "\n";
    status = kExitRunFailed;
  } catch (const std::exception& e) {
    std::cerr << "doodlix-sim: line " << session.CurrentLine() << ": " << e.what() << "\n";
    status = kExitRunFailed;
  }
  out.flush();
  if (!out) {
    std::cerr << "doodlix-sim: writing the trace failed\n";
    return kExitRunFailed;
  }
  return status;
}
