// A pure-layer file that writes to the console; it must not compile.
#include "ui/layer/layer.h"

void Say(const char* text) { std::printf("%s\n", text); }
