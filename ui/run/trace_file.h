// The trace written to a file as JSON Lines, in doodlix-sim's format, on every host: set
// the program's trace variable (DOODLIX_TRACE) to FILE (the benchmarks read tick times from it,
// the tests what the program did).
#pragma once

#include <memory>
#include <string>

#include "ui/layer/trace.h"
#include "ui/run/output_file.h"

namespace ui {

// Each record reaches the file as it is written, whole: tests wait on it, and a killed run leaves
// it whole up to its last record, as its record (ui/run/record_host.h) is.
class FileTrace final : public TraceSink {
 public:
  explicit FileTrace(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {}
  void Record(const TraceRecord& record) override { file_->Append(ToJsonLine(record) + '\n'); }

 private:
  std::unique_ptr<OutputFile> file_;
};

// The file the environment variable names, with %p replaced by the process id (so that runs side
// by side each write their own) and %% by %; empty when the variable is unset or empty.
std::string PathFromEnvironment(const char* name);

// The sink onto the file `path` (ui/output_file.h), or null after saying why it cannot be written.
std::unique_ptr<FileTrace> TraceToFile(const std::string& path, OutputSay say);

// The sink the variable `variable` names, or null when it is unset or empty (or its file cannot be
// written: then said through `say`).
std::unique_ptr<FileTrace> TraceFromEnvironment(const std::string& variable, OutputSay say);

}  // namespace ui
