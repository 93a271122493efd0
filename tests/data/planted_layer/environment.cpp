// A pure-layer file that reads the environment; it must not compile.
#include "ui/layer/layer.h"

const char* Home() { return std::getenv("HOME"); }
