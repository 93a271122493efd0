// The countdown texts, kept pure so that their table can be tested alone.
#include "about/countdown_text.h"

namespace doodlix {

std::string CounterText(int remaining) {
  const std::string digits = std::to_string(remaining);
  return remaining < 10 ? "0" + digits : digits;
}

const char* SecondsWord(int remaining) { return remaining == 1 ? "second." : "seconds."; }

}  // namespace doodlix
