// The rounding of the lower track, done by the floating-point unit's round-half-to-even.
#include "saver/stamp_rules.h"

#include <cmath>

namespace doodlix {

[[gnu::hot]] std::int16_t LowerTrackY(std::int16_t y) {
  return static_cast<std::int16_t>(std::lrint(static_cast<double>(y) + 26.5));
}

}  // namespace doodlix
