// What a host and the start-up routine need to know of the program they run, handed over by the
// app's main (apps/<program>/): the hosts and the layer name no program of their own.
#pragma once

#include <string>

namespace ui {

struct ProgramInfo {
  // The program's name: the prefix of its one-line messages, its data folder under the XDG data
  // folders (where its own sound is installed), the instance part of an X window's class.
  std::string name;
  // The class of its windows (the X class part; the Windows window class).
  std::string window_class;
  // What names the one copy that may run: on X the prefix of the display's selection
  // (<key>_S<screen>) and of the host's own properties, on Windows the mutex's name.
  std::string single_copy_key;
  // The environment variable that names the trace file.
  std::string trace_env;
  // The environment variable that names the file to record the run in (ui/run/record_host.h).
  std::string record_env;
  // The Windows host's: the variable that names a file for a line per call of the system's
  // ShowCursor (the Wine tests read it); empty for none.
  std::string cursor_log_env;
};

}  // namespace ui
