// The cursor display-count loops. They need no bound: every call moves the count by one.
#include "startup/cursor_state.h"

namespace doodlix {

void DriveCursorOn(const ShowCursorCall& show_cursor) {
  int count = show_cursor(true);
  if (count < 2) {
    while (count < 2) count = show_cursor(true);
  } else {
    do {
      count = show_cursor(false);
    } while (count > 2);
  }
}

void DriveCursorOff(const ShowCursorCall& show_cursor) {
  int count = 0;
  do {
    count = show_cursor(false);
  } while (count > -1);
}

}  // namespace doodlix
