// A core file that reaches for a host; it must not compile.
#include "ui/x11/x11_host.h"
