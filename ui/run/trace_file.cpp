// Writing the trace to the file the program's trace variable names.
#include "ui/run/trace_file.h"

#include <cstdlib>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace ui {

void FileTrace::Record(const TraceRecord& record) {
  const std::string line = ToJsonLine(record) + '\n';
  std::fwrite(line.data(), 1, line.size(), file_);
  // Each record reaches the file at once: tests wait on it, and a killed run leaves it whole up
  // to its last record, as its record (ui/run/record_host.h) is.
  std::fflush(file_);
}

std::string PathFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return {};
  std::string path;
  for (const char* c = value; *c != 0; ++c) {
    if (c[0] == '%' && c[1] == 'p') {
#ifdef _WIN32
      path += std::to_string(_getpid());
#else
      path += std::to_string(getpid());
#endif
      ++c;
    } else if (c[0] == '%' && c[1] == '%') {
      path += '%';
      ++c;
    } else {
      path += *c;
    }
  }
  return path;
}

std::unique_ptr<FileTrace> TraceFromEnvironment(const std::string& variable, std::string& problem) {
  const std::string path = PathFromEnvironment(variable.c_str());
  if (path.empty()) return nullptr;
  // Binary, so that lines end in \n alone on every system.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    problem = "cannot write the trace to " + path;
    return nullptr;
  }
  return std::make_unique<FileTrace>(file);
}

}  // namespace ui
