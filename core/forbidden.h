// Forced into every file of the core (startup/, saver/, about/, resources/) by the build: the names
// that would reach past the layer (the clock, random numbers, the environment, files, the console,
// threads, ending the process) become compile errors there, so the core meets the machine only
// through ui/. The standard headers that declare them are included first, so that their own
// declarations still compile, and then the names are poisoned.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#pragma GCC poison time clock gmtime localtime strftime
#pragma GCC poison rand srand random srandom drand48
#pragma GCC poison getenv setenv putenv unsetenv system
#pragma GCC poison fopen freopen fread fwrite fprintf printf puts fputs scanf remove rename
#pragma GCC poison exit quick_exit _Exit abort atexit
#pragma GCC poison cout cerr clog cin ifstream ofstream fstream
#pragma GCC poison thread jthread mutex atomic sleep_for sleep_until system_clock steady_clock
#pragma GCC poison random_device mt19937 mt19937_64 default_random_engine
