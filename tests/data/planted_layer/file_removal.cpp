// A pure-layer file that deletes a file; it must not compile.
#include "ui/layer/layer.h"

bool Delete(const char* path) { return std::remove(path) == 0; }
