// The program that the executables run: the layer asks for it through ui::CreateProgram.
#include "startup/program.h"

namespace ui {

std::unique_ptr<ProgramInstance> CreateProgram(App& app) { return std::make_unique<doodlix::Program>(app); }

}  // namespace ui
