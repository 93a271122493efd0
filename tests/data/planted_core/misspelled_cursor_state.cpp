// A core file that asks for a cursor state SetCursorState does not take (the right one is "On");
// it must not compile.
#include "startup/program.h"

void Show(doodlix::Program& p) { p.SetCursorState("on"); }
