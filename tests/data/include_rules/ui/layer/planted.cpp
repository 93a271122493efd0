// A layer file that breaks the layer's rules, for the include check's own test.
#include "core/startup/program.h"
#include "ui/hosts/sim/sim_host.h"
#include <X11/Xlib.h>
