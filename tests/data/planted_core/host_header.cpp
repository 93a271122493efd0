// A core file that reaches for a host; it must not compile.
#include "ui/hosts/x11/x11_host.h"
