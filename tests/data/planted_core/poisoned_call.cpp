// A core file that reads the environment; it must not compile.
#include <cstdlib>

const char* Home() { return getenv("HOME"); }
