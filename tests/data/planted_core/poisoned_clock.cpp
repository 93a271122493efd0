// A core file that reads the clock; it must not compile.
#include <chrono>

long long Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }
