// A host file that includes the program, an app and another host, for the include check's own test.
#include "apps/doodlix/options.h"
#include "core/saver/frm_doodlix.h"
#include "ui/hosts/x11/x11_host.h"
