// Writing the trace to the file the program's trace variable names.
#include "ui/trace_file.h"

#include <cstdlib>

namespace ui {

void FileTrace::Record(const TraceRecord& record) {
  const std::string line = ToJsonLine(record) + '\n';
  std::fwrite(line.data(), 1, line.size(), file_);
}

std::unique_ptr<FileTrace> TraceFromEnvironment(const std::string& variable, std::string& problem) {
  const char* path = std::getenv(variable.c_str());
  if (path == nullptr || path[0] == 0) return nullptr;
  // Binary, so that lines end in \n alone on every system.
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    problem = std::string("cannot write the trace to ") + path;
    return nullptr;
  }
  return std::make_unique<FileTrace>(file);
}

}  // namespace ui
