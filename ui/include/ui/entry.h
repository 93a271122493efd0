// The program an executable runs: the layer declares it here, the program (outside ui/) defines
// CreateProgram, and each executable links both. Hosts start the program through RunProgram
// (ui/run/run_program.h) without knowing which program it is; the simulation takes it as an argument.
#pragma once

#include <memory>

namespace ui {

class App;

// A running program: its windows and values, made over an App.
class ProgramInstance {
 public:
  virtual ~ProgramInstance() = default;
  // The start routine, called once.
  virtual void Main() = 0;
};

// Builds the program over `app` (its forms register with the app). Defined once, by the program.
std::unique_ptr<ProgramInstance> CreateProgram(App& app);

}  // namespace ui
