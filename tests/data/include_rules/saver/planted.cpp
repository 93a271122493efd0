// A core file that breaks every rule, for the include check's own test.
#include <chrono>
#include <SDL.h>
#include "ui/layer.h"
#include "ui/sdl/sdl_host.h"

const char* Home() { return getenv("HOME"); }
