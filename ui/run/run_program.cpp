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

namespace {
class NoTrace final : public TraceSink {
 public:
  void Record(const TraceRecord&) override {}
};
}  // namespace

bool RunProgram(Host& host, const ProgramInfo& info, const std::string& command_line, std::string& error) {
  // A record or trace that cannot be written is worth a word, but the program runs without it
  // (unrecorded, on the host itself).
  const OutputSay say = [name = info.name](const std::string& line) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), line.c_str());
  };
  const std::unique_ptr<RecordHost> recorder = RecordFromEnvironment(host, info.record_env, command_line, say);
  // One file cannot be both: the record keeps it, since its replay gives the trace back.
  const std::string record_path = PathFromEnvironment(info.record_env.c_str());
  const std::string trace_path = PathFromEnvironment(info.trace_env.c_str());
  std::unique_ptr<FileTrace> trace;
  if (!trace_path.empty() && !record_path.empty() && SameFile(trace_path, record_path)) {
    say("no trace written: " + info.trace_env + " names the file of " + info.record_env + ", " + record_path +
        " (the record's replay gives the trace)");
  } else {
    trace = TraceFromEnvironment(info.trace_env, say);
  }
  // The layer reads the clock for each trace record, and a replay traces: a recorded run is traced
  // too, into nothing when no trace is written, so that it asks its host what its replay will.
  NoTrace no_trace;
  TraceSink* sink = trace ? static_cast<TraceSink*>(trace.get()) : recorder ? &no_trace : nullptr;
  return RunProgram(recorder ? static_cast<Host&>(*recorder) : host, command_line, sink, error);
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
