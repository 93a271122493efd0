// A pure-layer file that opens a file; it must not compile.
#include "ui/layer/layer.h"

bool Exists(const char* path) { return std::fopen(path, "rb") != nullptr; }
