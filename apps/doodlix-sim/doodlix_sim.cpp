// Doodlix'N Tavs! as the simulated machine runs it.
#include "apps/doodlix-sim/doodlix_sim.h"

namespace doodlix::sim {

ui::sim::SimProgram Program() {
  ui::sim::SimProgram p;
  p.create = [](ui::App& app) { return ui::CreateProgram(app); };
  p.expose_form = "frmDoodlix";
  p.sound_file = "TADA.WAV";
  return p;
}

Session::Session() : SimSession(Program()) { KeepTrace(); }

}  // namespace doodlix::sim
