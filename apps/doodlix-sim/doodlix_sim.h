// What doodlix-sim and the tests need to know of Doodlix'N Tavs! to run it on the simulated
// machine: how to make it, which form `expose` uncovers, which file `wav present` means. The
// machine itself (ui/hosts/sim/) knows no program.
#pragma once

#include "startup/program.h"
#include "ui/hosts/sim/sim_session.h"

namespace doodlix::sim {

// Doodlix'N Tavs! for the simulation: the saver window is uncovered by `expose`, and TADA.WAV is
// the sound file `wav present` makes exist.
ui::sim::SimProgram Program();

// A session of the program that keeps its trace, for tests: the session's Trace() and TraceJson()
// work, and program() reaches the program's forms and values once it has started.
class Session : public ui::sim::SimSession {
 public:
  Session();
  doodlix::Program& program() { return static_cast<doodlix::Program&>(program_instance()); }
};

}  // namespace doodlix::sim
