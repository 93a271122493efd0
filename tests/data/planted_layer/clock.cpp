// A pure-layer file that reads the machine's clock instead of its host's; it must not compile.
#include "ui/layer/layer.h"

long long Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }
