// A host file that includes the program, for the include check's own test.
#include "saver/frm_doodlix.h"
#include "ui/sim/sim_host.h"
