// A file with ordinary names that forbidden calls share, and the algorithm std::remove; it compiles
// as the core and as the pure layer. Its one call to the environment is excepted in plain sight.
#include <vector>

int Later(int time, int clock) { return time + clock; }

int Count(std::vector<int> values, int system) {
  values.erase(std::remove(values.begin(), values.end(), system), values.end());
  return static_cast<int>(values.size());
}

#define DOODLIX_FORBIDDEN_EXCEPTION_getenv
#include "ui/forbidden_calls.h"

const char* Home() { return std::getenv("HOME"); }
