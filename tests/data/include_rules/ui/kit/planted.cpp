// A host-kit file that includes a host, for the include check's own test.
#include "ui/hosts/x11/x11_host.h"
