// A run-boundary file that reaches the host kit, a host and a window system, for the include check's own test.
#include "ui/kit/window_stack.h"
#include "ui/hosts/web/web_host.h"
#include <xcb/xcb.h>
