// A core file that includes what the compiler would let through, for the include check's own test.
#include <SDL.h>
#include <filesystem>
#include <xcb/xcb.h>
