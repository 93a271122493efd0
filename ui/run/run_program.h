// The one routine that starts the program on a real host and runs it to its end: the trace file
// the program's trace variable names, the record its record variable asks for (ui/run/record_host.h),
// the App, the program from ui/entry.h, its start routine and the loop.
#pragma once

#include <string>

namespace ui {

class Host;
struct ProgramInfo;
class TraceSink;

// Runs the program on the opened host until it ends. Returns false with a one-line reason when it
// cannot run (the fonts cannot be opened, a check of the loop failed); the host reports it.
bool RunProgram(Host& host, const ProgramInfo& program, const std::string& command_line, std::string& error);
// The same with the trace going to `trace` (may be null) instead of the file the program's trace
// variable names: for a host without files, the web page.
bool RunProgram(Host& host, const std::string& command_line, TraceSink* trace, std::string& error);

}  // namespace ui
