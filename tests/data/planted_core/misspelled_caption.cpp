// A core file that asks for captions SetCaptions does not set; it must not compile.
#include "startup/program.h"

void Name(doodlix::Program& p) { p.SetCaptions("Other"); }
