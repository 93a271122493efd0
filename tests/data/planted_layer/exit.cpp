// A pure-layer file that ends the process past its host; it must not compile.
#include "ui/layer/layer.h"

void Quit() { std::exit(1); }
