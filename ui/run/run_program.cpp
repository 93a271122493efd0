// Starting the program on a real host: trace, record, App, program, start routine, the one loop.
#include "ui/run/run_program.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "ui/app.h"
#include "ui/entry.h"
#include "ui/layer/layer.h"
#include "ui/layer/program_info.h"
#include "ui/run/record_host.h"
#include "ui/run/trace_file.h"

namespace ui {

bool RunProgram(Host& host, const ProgramInfo& info, const std::string& command_line, std::string& error) {
  std::string trace_problem;
  const std::unique_ptr<FileTrace> trace = TraceFromEnvironment(info.trace_env, trace_problem);
  // A trace that cannot be written is worth a word, but the program runs without it.
  if (!trace_problem.empty()) std::fprintf(stderr, "%s: %s\n", info.name.c_str(), trace_problem.c_str());
  // So is a record: the program then runs on the host itself, unrecorded.
  std::string record_problem;
  const std::unique_ptr<RecordHost> recorder = RecordFromEnvironment(host, info.record_env, command_line, record_problem);
  if (!record_problem.empty()) std::fprintf(stderr, "%s: %s\n", info.name.c_str(), record_problem.c_str());
  return RunProgram(recorder ? static_cast<Host&>(*recorder) : host, command_line, trace.get(), error);
}

bool RunProgram(Host& host, const std::string& command_line, TraceSink* trace, std::string& error) {
  try {
    // Throws std::runtime_error when the fonts cannot be opened.
    App app(host, command_line, trace);
    const std::unique_ptr<ProgramInstance> program = CreateProgram(app);
    LayerOf(app).Start([&] { program->Main(); });
    LayerOf(app).RunUntil(std::nullopt);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

}  // namespace ui
