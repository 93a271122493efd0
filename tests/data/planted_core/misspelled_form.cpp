// A core file that names a form ShowForm does not take (the right one is "Main"); it must not
// compile.
#include "startup/program.h"

void Show(doodlix::Program& p) { p.ShowForm("main"); }
