// Driving the system cursor's display count to a target with ShowCursor. The count is shared by the
// whole system, so the cursor is shown or hidden by steering the count, never by one call.
#pragma once

#include <functional>

namespace doodlix {

// One ShowCursor call: true adds one, false takes one away; returns the new count.
using ShowCursorCall = std::function<int(bool)>;

// "On": at least one call with true; below 2, more calls with true until 2 or more; 2 or more, calls
// with false until 2 or less (so a first result of exactly 2 ends at 1, still shown).
void DriveCursorOn(const ShowCursorCall& show_cursor);
// "Off": calls with false until the count is -1 or less; at least one call.
void DriveCursorOff(const ShowCursorCall& show_cursor);

}  // namespace doodlix
