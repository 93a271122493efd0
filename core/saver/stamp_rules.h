// The arithmetic of the stamping animation, apart from the window: where a lower stamp goes, when a
// position is past a limit, and which frames each page style uses.
#pragma once

#include <array>
#include <cstdint>

namespace doodlix {

inline constexpr int kUpperStepX = 20;
inline constexpr int kLowerStepX = 15;
inline constexpr int kLowerDrop = 5;       // the lower stamp is drawn this far below its track
inline constexpr int kLowerRise = 25;      // taken off the track after a lower stamp
inline constexpr int kRowAdvance = 61;
inline constexpr int kFirstRowY = 9;
inline constexpr int kStyleCount = 6;

// The track for a lower stamp: y + 26.5 rounded to the nearest integer, an exact half going to the
// even neighbour (y + 26 for even y, y + 27 for odd y).
std::int16_t LowerTrackY(std::int16_t y);

// Whether a position ends its row or page. A position exactly on the limit does not: only one beyond
// it does. Rows and pages use this one comparison.
constexpr bool PastLimit(int position, int limit) { return position > limit; }

// The frames (indices into the saver window's frame images) of one page style.
struct StyleFrames {
  int first = 0;     // upper stamp with the frame toggle at 0
  int second = 0;    // upper stamp with the frame toggle at 1
  int page_end = 0;  // loaded when a page ends and this style becomes current
};
inline constexpr std::array<StyleFrames, kStyleCount> kStyles = {{
    {3, 4, 4},  // the drawing stick rocking between its two slants
    {1, 2, 1},  // the red notebook flipping
    {3, 4, 4},
    {5, 6, 5},  // the blue notebook flipping
    {3, 4, 4},
    {1, 5, 5},  // red and blue notebooks alternating
}};

// The style after `style`: 0, 1, ..., 5, 0, ...
constexpr std::int16_t NextStyle(std::int16_t style) {
  return static_cast<std::int16_t>(style + 1 > kStyleCount - 1 ? 0 : style + 1);
}

}  // namespace doodlix
