// A core file that names no form at all; it must not compile.
#include "startup/program.h"

void Show(doodlix::Program& p) { p.ShowForm(""); }
