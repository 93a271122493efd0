// The doodlix program: the screen saver on the desktop. Opens the display, runs the program on
// the SDL host until it ends, and gives the desktop back as it found it.
#include <cstdio>
#include <string>

#include "ui/run_program.h"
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

}  // namespace

int main(int argc, char** argv) {
  ui::sdl::SdlHost host;
  std::string error;
  if (!host.Open(error)) {
    std::fprintf(stderr, "doodlix: cannot open the display: %s\n", error.c_str());
    return 1;
  }
  const bool ran = ui::RunProgram(host, CommandLine(argc, argv), error);
  // However the program ended (its own end, a stop signal, its last window closed), the windows
  // go, the grabs are let go and the cursor is shown again before the process exits.
  host.Close();
  if (!ran) {
    std::fprintf(stderr, "doodlix: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
