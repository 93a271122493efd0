// Writing the trace to the file the program's trace variable names.
#include "ui/run/trace_file.h"

#include <cstdlib>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace ui {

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

std::unique_ptr<FileTrace> TraceToFile(const std::string& path, OutputSay say) {
  // A trace's lines are JSON: one cut short by a failed write goes, and no note is added.
  std::unique_ptr<OutputFile> file = OutputFile::Create(path, "trace", "", std::move(say));
  if (!file) return nullptr;
  return std::make_unique<FileTrace>(std::move(file));
}

std::unique_ptr<FileTrace> TraceFromEnvironment(const std::string& variable, OutputSay say) {
  const std::string path = PathFromEnvironment(variable.c_str());
  if (path.empty()) return nullptr;
  return TraceToFile(path, std::move(say));
}

}  // namespace ui
