// A pure-layer file that reads the time of day; it must not compile.
#include "ui/layer/layer.h"

long long Seconds() { return static_cast<long long>(std::time(nullptr)); }
