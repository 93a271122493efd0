// What the countdown line shows for a number of seconds left.
#pragma once

#include <string>

namespace doodlix {

inline constexpr int COUNTDOWN_SECONDS = 55;
inline constexpr int LONG_OUT_LIMIT = 9;

// Always two digits: "55" ... "10", "09" ... "01".
std::string CounterText(int remaining);
// "second." beside 1, "seconds." beside everything else.
const char* SecondsWord(int remaining);

}  // namespace doodlix
