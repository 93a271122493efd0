// The program-wide values: 16-bit integers, 0 when the program starts, alive for the whole run.
#pragma once

#include <cstdint>

namespace doodlix {

inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;

struct ProgramValues {
  std::int16_t gConfigMode = 0;        // True (-1) when started with "/c"
  std::int16_t gSaverStarting = 0;     // 1 from ShowForm until the saver window first paints
  std::int16_t gSaverPainted = 0;      // 1 once the saver window has painted
  std::int16_t gMouseMoveCount = 0;    // mouse moves counted on the saver window
  std::int16_t gStampX = 0;            // animation state
  std::int16_t gStampY = 0;
  std::int16_t gStampPhase = 0;
  std::int16_t gFrameToggle = 0;
  std::int16_t gStampStyle = 0;
  std::int16_t gRestartCountdown = 0;  // 1 after the saver was shown; the countdown restarts
  std::int16_t gAboutAnimToggle = 0;   // 1 while the user has stopped the emblem
  std::int16_t gAboutAnimFrame = 0;    // emblem frame last shown, 0 to 5
};

}  // namespace doodlix
