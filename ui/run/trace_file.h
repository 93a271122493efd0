// The trace written to a file as JSON Lines, in doodlix-sim's format, on every host: set
// the program's trace variable (DOODLIX_TRACE) to FILE (the benchmarks read tick times from it,
// the tests what the program did).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "ui/layer/trace.h"

namespace ui {

// Each record is flushed as it is written.
class FileTrace final : public TraceSink {
 public:
  explicit FileTrace(std::FILE* file) : file_(file) {}
  ~FileTrace() override { std::fclose(file_); }
  FileTrace(const FileTrace&) = delete;
  FileTrace& operator=(const FileTrace&) = delete;
  void Record(const TraceRecord& record) override;

 private:
  std::FILE* file_;
};

// The file the environment variable names, with %p replaced by the process id (so that runs side
// by side each write their own) and %% by %; empty when the variable is unset or empty.
std::string PathFromEnvironment(const char* name);

// The sink the variable `variable` names, or null when it is unset or empty. A file that cannot be
// written gives null and a reason in `problem`.
std::unique_ptr<FileTrace> TraceFromEnvironment(const std::string& variable, std::string& problem);

}  // namespace ui
