// The doodlix program: the screen saver on the desktop. Opens the display, runs the program on
// the SDL host until it ends, and gives the desktop back as it found it.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "startup/program.h"
#include "ui/app.h"
#include "ui/sdl/sdl_host.h"

namespace {

// The original receives its command line as one string, the part after the program's name. The
// shell has already split it into words here, so the words are joined with single spaces:
// "doodlix /c" gives "/c", and runs of blanks or quoting are not kept, which the program's
// options ("/c", "/s") never need.
std::string CommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

// DOODLIX_TRACE=FILE writes the layer's trace to FILE as JSON Lines, in the format doodlix-sim
// writes (the benchmarks read the tick times from it). Buffered: FILE is complete once the
// program has ended.
class FileTrace final : public ui::TraceSink {
 public:
  explicit FileTrace(std::FILE* file) : file_(file) {}
  ~FileTrace() override { std::fclose(file_); }
  FileTrace(const FileTrace&) = delete;
  FileTrace& operator=(const FileTrace&) = delete;
  void Record(const ui::TraceRecord& record) override {
    const std::string line = ui::ToJsonLine(record) + '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
  }

 private:
  std::FILE* file_;
};

std::unique_ptr<FileTrace> TraceFromEnvironment() {
  const char* path = std::getenv("DOODLIX_TRACE");
  if (path == nullptr || path[0] == 0) return nullptr;
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    std::fprintf(stderr, "doodlix: cannot write the trace to %s\n", path);
    return nullptr;
  }
  return std::make_unique<FileTrace>(file);
}

}  // namespace

int main(int argc, char** argv) {
  ui::sdl::SdlHost host;
  std::string error;
  if (!host.Open(error)) {
    std::fprintf(stderr, "doodlix: cannot open the display: %s\n", error.c_str());
    return 1;
  }
  const std::unique_ptr<FileTrace> trace = TraceFromEnvironment();
  try {
    // Throws std::runtime_error when the fonts cannot be opened.
    ui::App app(host, CommandLine(argc, argv), trace.get());
    doodlix::Program program(app);
    app.Start([&] { program.Main(); });
    app.Run();
  } catch (const std::exception& e) {
    host.Close();
    std::fprintf(stderr, "doodlix: %s\n", e.what());
    return 1;
  }
  // However the program ended (its own end, a stop signal, its last window closed), the windows
  // go, the grabs are let go and the cursor is shown again before the process exits.
  host.Close();
  return 0;
}
