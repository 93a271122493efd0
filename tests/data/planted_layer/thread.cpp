// A pure-layer file that waits on a thread of its own; it must not compile.
#include "ui/layer/layer.h"

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }
